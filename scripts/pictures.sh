#!/usr/bin/env bash
# Renders the editor's pages off-screen (the editor tests write them at 100 % and 200 %) and
# copies the 100 % ones into docs/, where README.md shows them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build/pictures
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMFK_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build "$build" --parallel 4 --target editor_tests
"$build/tests/editor/editor_tests" --gtest_filter='BarvoxEditorPictures.*' --gtest_brief=1
for page in main settings registrations organ; do
  cp "$build/test-images/barvox-$page-100.png" "$root/docs/barvox-$page.png"
done
echo "docs/barvox-main.png, docs/barvox-settings.png, docs/barvox-registrations.png and" \
  "docs/barvox-organ.png updated"
