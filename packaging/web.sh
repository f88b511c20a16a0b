#!/usr/bin/env bash
# The page: the site as built, for any static host (index.html at the
# zip's top), and the whole page as one file for a stick or a mail.
# shellcheck source=SCRIPTDIR/lib.sh
source "$(dirname "$0")/lib.sh"
web=$src/build/release-web
settle "$web/site"
rm -f "$dist/quibrax-$version-web.zip"
(cd "$web/site" && find . -type f | sed 's|^\./||' | sort | zip -q -X -9 "$dist/quibrax-$version-web.zip" -@)
cp "$web/quibrax-$version.html" "$dist/"
