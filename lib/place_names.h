// The names of the region history as whole strings: the history keeps each name as up to three
// shared parts, the C interface gives one UTF-8 string of static lifetime.
#pragma once

#include "region_history.h"
#include "veskaro.h"

namespace veskaro {

// The whole name of a name of the embedded history, pointing into a table made once, at the first
// call, and kept while the library is loaded. WholeName({"北京市", "大兴区"}) is "北京市大兴区".
// A name the history does not have gives data NULL.
veskaro_string WholeName(const regionhistory::TPlaceName& name);

}  // namespace veskaro
