#!/usr/bin/env bash
# The bash completion of vellumreg: what it offers for a command line typed so far, one row a
# case ("words typed" -> "what is offered"; the last word is the one being completed).
. "$1"
failed=0
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vellumreg
  if [ "${COMPREPLY[*]}" != "$expected" ]; then
    echo "$*<TAB>: offered \"${COMPREPLY[*]}\", expected \"$expected\""
    failed=1
  fi
}
cd "$(mktemp -d)" && mkdir tmpdir && touch export.reg
check "query add delete copy compare export import protect unprotect check watch --store --help --version" vellumreg ''
check "copy compare" vellumreg co
check "HKCR HKCU HKCC" vellumreg query hkc
check "" vellumreg query 'HKCU\Soft'
check "REG_DWORD REG_DWORD_LITTLE_ENDIAN REG_DWORD_BIG_ENDIAN" vellumreg add HKCU -t REG_D
check "REG_QWORD" vellumreg add HKCU /T REG_Q
check "-v -ve -t -d -s -f --help" vellumreg add HKCU -
check "delete" vellumreg --store x.db de
check "" vellumreg delete HKCU -v ''
check "HKLM" vellumreg copy HKCU -s hkl
check "HKCR HKCU HKCC" vellumreg query -v Name hkc
check "export.reg" vellumreg export HKCU exp
check "tmpdir" vellumreg import tm
check "" vellumreg export ex
exit $failed
