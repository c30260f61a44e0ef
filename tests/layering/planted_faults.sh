#!/usr/bin/env bash
# scripts/check-layers run on copies of src/, each with one fault planted: every upward include or
# link must fail the check, and a downward one must pass it. Arguments: as for check-layers.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
# expect <pass|fail> <what> <shell command that plants the fault in ./src>
expect() {
  local want="$1" what="$2" plant="$3"
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$root/src" "$work/tree/src"
  (cd "$work/tree" && eval "$plant")
  local got=pass rc=0
  TALLIVERO_CHECK_ROOT="$work/tree" "$root/scripts/check-layers" "$@" >"$work/out" 2>&1 || rc=$?
  # 1 is a finding; anything else is the check itself going wrong.
  case $rc in 0) got=pass ;; 1) got=fail ;; *) got="exit with $rc" ;; esac
  if [ "$got" != "$want" ]; then
    echo "FAIL: $what: the check should $want, it did $got"
    sed 's/^/    /' "$work/out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
    sed 's/^/    /' "$work/out"
  fi
}
# The arguments of check-layers, after the three of expect.
checked() { expect "$1" "$2" "$3" "${args[@]}"; }
args=("$@")

include() { echo "printf '#include \"%s\"\n' '$2' >>src/$1"; }

checked pass "the tree as it is" "true"
checked fail "labels includes printing" "$(include labels/numerals.cpp printing/print_run.h)"
checked fail "labels includes project" "$(include labels/run_state.h project/project_label.h)"
checked fail "images includes project" "$(include images/load_image.cpp project/project_reader.h)"
checked fail "app includes labels" "$(include app/string_tables.cpp labels/numerals.h)"
checked fail "platform includes app" "$(include platform/platform.cpp app/string_tables.h)"
checked fail "platform includes its dialogs" \
  "$(include platform/platform.cpp platform/dialogs/dialog_services.h)"
checked fail "printing includes ui" "$(include printing/print_run.cpp ui/tfprint.h)"
checked fail "ui includes sheet" "$(include ui/tfprint.cpp sheet/mylabel.h)"
checked fail "an include in angle brackets" \
  "printf '#include <printing/print_run.h>\n' >>src/project/project_reader.cpp"
checked fail "printing includes a widget header" \
  "printf '#include <QPushButton>\n' >>src/printing/print_run.cpp"
checked fail "project links printing" \
  "printf 'target_link_libraries(tallivero_project PUBLIC tallivero_printing)\n' >>src/project/CMakeLists.txt"
checked fail "labels links widgets" \
  "printf 'target_link_libraries(tallivero_labels PUBLIC Qt6::Widgets)\n' >>src/labels/CMakeLists.txt"
checked fail "a folder with no place in the order" \
  "mkdir src/extra && printf 'tallivero_library(extra DEPS tallivero_app)\n' >src/extra/CMakeLists.txt"
checked fail "labels includes printing by a relative path" \
  "$(include labels/numerals.cpp ../printing/print_run.h)"
checked fail "a relative path two folders up" \
  "$(include platform/dialogs/printer_setup_dialog.cpp ../../editor/main_window.h)"
checked fail "a relative path down the layers" \
  "$(include printing/print_run.cpp ../labels/numerals.h)"
checked fail "a relative path that climbs and comes back" \
  "$(include images/load_image.cpp ../images/../project/project_reader.h)"
checked fail "a relative path out of src" "$(include app/settings.cpp ../../CMakeLists.txt)"
checked fail "printing includes the print dialog" \
  "printf '#include <QPrintDialog>\n' >>src/printing/print_run.cpp"
checked fail "platform includes the page setup dialog by its folder" \
  "printf '#include <QtPrintSupport/QPageSetupDialog>\n' >>src/platform/printer_backend.cpp"
checked fail "project includes the print preview widget's header file" \
  "printf '#include <qprintpreviewwidget.h>\n' >>src/project/project_writer.cpp"
checked fail "images includes the whole print support module" \
  "printf '#include <QtPrintSupport>\n' >>src/images/load_image.cpp"
checked fail "images includes printing by a path that climbs from src" \
  "$(include images/load_image.cpp images/../printing/print_run.h)"
checked fail "printing includes the print dialog through the widget module's folder" \
  "printf '#include <QtWidgets/../QtPrintSupport/QPrintDialog>\n' >>src/printing/print_run.cpp"
checked fail "project includes a widget through the print support module's folder" \
  "printf '#include <QtPrintSupport/../QtWidgets/QWidget>\n' >>src/project/project_writer.cpp"
checked fail "labels links the widget module by its versionless name" \
  "printf 'target_link_libraries(tallivero_labels PUBLIC Qt::Widgets)\n' >>src/labels/CMakeLists.txt"
checked fail "printing links the widget module through the version variable" \
  "printf 'target_link_libraries(tallivero_printing PUBLIC Qt\${QT_VERSION_MAJOR}::Widgets)\n' >>src/printing/CMakeLists.txt"
checked pass "a path that climbs from src back into its own library" \
  "$(include printing/print_run.cpp printing/../printing/paper.h)"
checked pass "ui includes the print dialog through the widget module's folder" \
  "printf '#include <QtWidgets/../QtPrintSupport/QPrintDialog>\n' >>src/ui/tfprint.cpp"
checked pass "a relative path within its own library" \
  "$(include printing/print_run.cpp ../printing/paper.h)"
checked pass "printing includes the printer" "printf '#include <QPrinter>\n' >>src/printing/print_run.cpp"
checked pass "ui includes the print dialog" "printf '#include <QPrintDialog>\n' >>src/ui/tfprint.cpp"
checked pass "printing includes labels" "$(include printing/print_run.cpp labels/numerals.h)"
checked pass "sheet includes printing" "$(include sheet/mylabel.cpp printing/print_run.h)"
checked pass "ui includes the platform's dialogs" \
  "$(include ui/tfprint.cpp platform/dialogs/dialog_services.h)"

[ "$failures" -eq 0 ]
