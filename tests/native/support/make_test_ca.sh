#!/bin/sh
# A certificate authority made for a test, and a server certificate from it:
# ca.pem, server.pem and server.key in FOLDER. The native tests and the
# end-to-end tests both make theirs here.
#
#   sh make_test_ca.sh FOLDER NAME...
#
# Each NAME is a subject alternative name as openssl writes it (DNS:discord.com,
# IP:127.0.0.1); the first one's value is also the server's common name.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: make_test_ca.sh FOLDER NAME..." >&2
  exit 2
fi
cd "$1"
shift
common_name="${1#*:}"
alt_names="$1"
shift
for name in "$@"; do alt_names="$alt_names,$name"; done

printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=digitalSignature,keyEncipherment" \
  "extendedKeyUsage=serverAuth" "subjectAltName=$alt_names" >server.ext
ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
# shellcheck disable=SC2086
openssl req -x509 $ec -keyout ca.key -out ca.pem -days 2 -subj "/CN=Dicewick test CA" \
  -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign
# shellcheck disable=SC2086
openssl req $ec -keyout server.key -out server.csr -subj "/CN=$common_name"
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile server.ext \
  -out server.pem
