#!/usr/bin/env bash
# Every shell script in the tree is shellcheck-clean at severity warning:
# each *.sh and each file whose first line starts sh or bash, committed or
# not yet (so new ones count from the start), but nothing git ignores.
# Sourced files have no shebang; shellcheck itself wants them to name
# their shell.
set -u
cd "$(dirname "$0")/.." || exit 1
command -v shellcheck > /dev/null || { echo "FAIL: no shellcheck (Debian's package shellcheck)"; exit 1; }
# A checkout of its own, not a release unpacked inside another one.
if [[ $(git rev-parse --show-toplevel 2> /dev/null) == "$(pwd -P)" ]]; then
    mapfile -t files < <(git ls-files --cached --others --exclude-standard)
else
    # Named as git names them (no leading ./), so the check below holds
    # in an unpacked release too.
    mapfile -t files < <(find . \( -name build -o -name dist -o -name node_modules -o -name .git \) -prune -o -type f -printf '%P\n')
fi
scripts=()
for file in "${files[@]}"; do
    [[ -f $file ]] || continue  # deleted, not yet committed
    first=""
    [[ $file == *.sh ]] || IFS= read -r first < "$file" 2>/dev/null
    # A file that names its shell for shellcheck is one too (PKGBUILD templates,
    # makepkg.conf).
    [[ $file == *.sh || $first =~ ^#!.*[/\ ](ba)?sh([[:space:]]|$) || $first =~ ^#\ shellcheck\ shell=(ba)?sh([[:space:]]|$) ]] &&
        scripts+=("$file")
done
# The search itself must find what is known to be there.
[[ " ${scripts[*]} " == *" tests/shellcheck_test.sh "* && " ${scripts[*]} " == *" .ci/run "* &&
   " ${scripts[*]} " == *" packaging/arch/quibrax/PKGBUILD.in "* ]] ||
    { echo "FAIL: the scripts found are ${scripts[*]}"; exit 1; }
echo "${#scripts[@]} scripts: ${scripts[*]}"
shellcheck --severity=warning --external-sources "${scripts[@]}" || { echo "FAIL: shellcheck"; exit 1; }
echo "all clean"
