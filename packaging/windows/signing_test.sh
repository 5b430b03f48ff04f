#!/usr/bin/env bash
# Signing with a certificate made here and thrown away: make-package.sh (with the environment
# of the target windows-package) signs every program and DLL of the release (Qt's and the
# runtime's too), the uninstaller and the installer, and `osslsigncode verify` accepts each
# against that certificate. No timestamp server can be
# reached from a test, so the signatures carry none. The installer runs under wine (WINEPREFIX)
# to bring out its uninstaller, into a folder of its own, and is removed again.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
wine_program=$1
shift  # the rest: the programs, for make-package.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=Veskaro signing test" -days 2 \
  -addext extendedKeyUsage=codeSigning -keyout "$work/key.pem" -out "$work/certificate.pem" 2>/dev/null
printf %s "$(head -c 24 /dev/urandom | base64)" >"$work/password"
openssl pkcs12 -export -inkey "$work/key.pem" -in "$work/certificate.pem" \
  -passout "file:$work/password" -out "$work/owner.p12"

export SIGN_CERTIFICATE=$work/owner.p12 SIGN_PASSWORD_FILE=$work/password SIGN_TIMESTAMP_URL="" OUT=$work/out
mkdir -p "$OUT"
bash "$here/make-package.sh" "$@" >"$work/make-package.log"
grep -q "unsigned" "$work/make-package.log" && { cat "$work/make-package.log"; exit 1; }

failures=0
verify() {
  osslsigncode verify -CAfile "$work/certificate.pem" -in "$1" >"$work/verify.log" 2>&1 ||
    { echo "signing_test: $2 is not signed by the certificate:"; cat "$work/verify.log"; failures=$((failures + 1)); }
}
unzip -q "$OUT"/veskaro-*-windows-x86_64.zip -d "$work/unzipped"
# Every program and DLL of the release's file list.
for binary in $(grep -e '\.exe$' -e '\.dll$' "$here/zip-files.txt"); do
  verify "$work/unzipped/$binary" "$binary"
done
setup=$(echo "$OUT"/veskaro-*-windows-x86_64-setup.exe)
verify "$setup" "the installer"

folder='C:\veskaro-signing-test'
"$wine_program" "$setup" /S "/D=$folder" </dev/null
installed=$("$wine_program" winepath -u "$folder" 2>/dev/null)
verify "$installed/Uninstall.exe" "the uninstaller"
# In place (_?=), so that it ends only when done; it leaves itself and the folder.
"$wine_program" "$folder\\Uninstall.exe" /S "_?=$folder" </dev/null
rm -rf "$installed"
[ "$failures" -eq 0 ]
