#!/bin/sh
# Signs the Windows binary FILE in place with Authenticode (SHA-256), from the PKCS#12 file
# SIGN_CERTIFICATE whose password is in the file SIGN_PASSWORD_FILE, timestamped by the RFC 3161
# server SIGN_TIMESTAMP_URL when that is set.
set -eu
file=$1
signed=$file.signed
rm -f "$signed"
osslsigncode sign -pkcs12 "$SIGN_CERTIFICATE" -readpass "$SIGN_PASSWORD_FILE" -h sha256 \
  -n Veskaro ${SIGN_TIMESTAMP_URL:+-ts "$SIGN_TIMESTAMP_URL"} -in "$file" -out "$signed" >/dev/null
mv "$signed" "$file"
