#!/usr/bin/env bash
# check_mex_dll.sh -- checks what a Windows extension DLL carries.
#
#   check_mex_dll.sh <dll>...
#
# Passes (status 0) when every DLL given
#   - exports exactly one entry, by the name its platform's host looks up:
#     "_mexFunction" in a 32-bit DLL (the name a 32-bit C compiler gives
#     mexFunction), "mexFunction" in a 64-bit one (64-bit C names carry no
#     underscore), and nothing by ordinal only;
#   - imports from no DLL but the system's (KERNEL32.dll, msvcrt.dll) and the
#     host's (libmex.dll, libmx.dll), the host's libmx.dll among them: a
#     dependency on a compiler runtime DLL would keep the host from loading it;
#   - has as its only resource string block 7 in US English (language 1033),
#     holding string 100 "MATLAB R11 native", string 101 "not inlined" and no
#     other string.
# Every finding is printed; each failed condition adds a line "FAIL: ...".
# Needs objdump (binutils), wrestool (icoutils) and od.
set -uo pipefail

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check_exports <objdump -p output> <expected name>
check_exports() {
  local headers=$1 want=$2 address_entries names
  # Entries of the address table (every export, by name or by ordinal only)
  # and of the name table: indented "[ n] ..." lines under each table's title.
  address_entries=$(awk '/^Export Address Table -- /{t=1; next} /^$/{t=0} t && /^[[:space:]]*\[ *[0-9]+\]/' <<<"$headers" | wc -l)
  names=$(awk '/^\[Ordinal\/Name Pointer\] Table/{t=1; next} /^$/{t=0} t && /^[[:space:]]*\[ *[0-9]+\]/{print $NF}' <<<"$headers")
  echo "exports: ${names//$'\n'/ } ($address_entries in the address table)"
  [ "$names" = "$want" ] || fail "exports are '${names//$'\n'/ }', expected exactly '$want'"
  [ "$address_entries" -eq 1 ] || fail "$address_entries entries in the export address table, expected 1"
}

# check_imports <objdump -p output>
check_imports() {
  local headers=$1 dlls name
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  echo "imports from: ${dlls//$'\n'/ }"
  while read -r name; do
    case "${name,,}" in
      kernel32.dll | msvcrt.dll | libmex.dll | libmx.dll) ;;
      *) fail "imports from $name" ;;
    esac
  done <<<"$dlls"
  grep -qx 'libmx.dll' <<<"$dlls" || fail "does not import the host's array functions from libmx.dll"
}

# check_strings <dll>
check_strings() {
  local dll=$1 resources units found="" at=0 entry length text c unit
  if ! resources=$(wrestool -l "$dll" 2>&1); then
    fail "wrestool cannot list the resources: $resources"
    return
  fi
  echo "resources: ${resources//$'\n'/; }"
  if [ "$(wc -l <<<"$resources")" -ne 1 ] || ! grep -q '^--type=6 --name=7 --language=1033 ' <<<"$resources"; then
    fail "expected exactly one resource, string block 7 in language 1033"
    return
  fi
  # A string block holds 16 strings, identifiers 16 * (block - 1) to
  # 16 * block - 1, each stored as its length in UTF-16 units followed by the
  # units; an absent string has length 0.
  read -r -a units <<<"$(wrestool -x --raw --type=6 --name=7 --language=1033 "$dll" |
    od -An -v -tu2 --endian=little | tr -s ' \n' ' ')"
  for ((entry = 0; entry < 16; entry++)); do
    if [ "$at" -ge "${#units[@]}" ]; then
      fail "string block ends after $entry of its 16 strings"
      return
    fi
    length=${units[at]}
    text=""
    for ((c = at + 1; c <= at + length && c < ${#units[@]}; c++)); do
      unit=${units[c]}
      if [ "$unit" -ge 32 ] && [ "$unit" -le 126 ]; then
        text+=$(printf "\\$(printf '%03o' "$unit")")
      else
        text+=$(printf '\\u%04x' "$unit")
      fi
    done
    at=$((at + length + 1))
    [ "$length" -gt 0 ] && found+="string $((96 + entry)) (language 1033): \"$text\""$'\n'
  done
  [ "$at" -eq "${#units[@]}" ] || fail "string block has ${#units[@]} units, its 16 strings use $at"
  printf '%s' "$found"
  [ "$found" = 'string 100 (language 1033): "MATLAB R11 native"
string 101 (language 1033): "not inlined"
' ] || fail "the string table does not hold exactly strings 100 and 101"
}

# check_dll <dll>
check_dll() {
  local dll=$1 headers
  echo "== $dll"
  if ! headers=$(objdump -p "$dll" 2>&1); then
    fail "objdump cannot read $dll: $headers"
    return
  fi
  case "$(sed -n 's/.*file format //p' <<<"$headers" | head -n 1)" in
    pei-i386)
      echo "architecture: i686"
      check_exports "$headers" _mexFunction
      ;;
    pei-x86-64)
      echo "architecture: x86_64"
      check_exports "$headers" mexFunction
      ;;
    *)
      fail "not a 32- or 64-bit x86 Windows DLL"
      return
      ;;
  esac
  check_imports "$headers"
  check_strings "$dll"
}

if [ $# -eq 0 ]; then
  echo "usage: check_mex_dll.sh <dll>..." >&2
  exit 2
fi
for dll in "$@"; do
  check_dll "$dll"
done
if [ "$failures" -ne 0 ]; then
  exit 1
fi
echo "OK"
