#!/bin/sh
# Usage: startup_libraries.sh <program>
# Fails when the program needs, at start, a library that it loads only when first needed: the
# picture decoders' libraries (Qt's SVG library, librsvg, libemf2svg) named by the program itself,
# or the CUPS client library anywhere among the libraries loaded with it (it and the TLS,
# Kerberos and DNS-SD libraries it brings are opened on the program's first print-service question).
set -u
program=$1
needed=$(readelf -d "$program") || { echo "readelf failed on $program"; exit 2; }
closure=$(ldd "$program") || { echo "ldd failed on $program"; exit 2; }
if ! printf '%s\n' "$needed" | grep -q 'NEEDED'; then
  echo "readelf lists no needed library for $program"
  exit 2
fi
status=0
if printf '%s\n' "$needed" | grep -E 'NEEDED.*(libQt6Svg|librsvg|libemf2svg|libcups)'; then
  status=1
fi
if printf '%s\n' "$closure" | grep -E 'libcups\.'; then
  status=1
fi
exit $status
