#!/usr/bin/env bash
# Takes the pictures of the Windows program running under Wine, installed from the installer:
#   docs/windows-main-window.png   the window on the demonstration catalogue, a school, grade and
#                                  class selected, in a Windows desktop of Wine's
#   docs/windows-open-dialog.png   the open dialog of "导入年级数据" over it
# Usage: docs/take-windows-screenshots.sh   after scripts/build-windows.sh (which makes
# build/windows/score-evaluation-VERSION.msi). Needs Wine, Xvfb, xdotool, xwd (x11-apps), netpbm
# and the zh_CN.UTF-8 locale (sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8): Wine's own dialogs
# speak the language of the locale, as Windows' do that of a Chinese Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

msi=$(find build/windows -maxdepth 1 -name 'score-evaluation-*.msi' -print -quit)
[ -n "$msi" ] || { echo "No installer in build/windows: run scripts/build-windows.sh first." >&2; exit 1; }
for tool in wine xvfb-run xdotool xwd xwdtopnm pnmtopng; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
locale -a | grep -qix 'zh_CN.utf8' ||
    { echo "The zh_CN.UTF-8 locale is missing: sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8" >&2; exit 1; }

work=$(mktemp -d)
export WINEPREFIX="$work/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
echo "Making a Wine prefix in $WINEPREFIX"
wineboot --init >/dev/null 2>&1 </dev/null
wineserver --wait
# Wine draws the title bars in its Tahoma, which has no Chinese; a Chinese Windows has fonts that do.
for face in Tahoma "MS Shell Dlg" "MS Shell Dlg 2" "MS Sans Serif"; do
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d "WenQuanYi Zen Hei" /f >/dev/null 2>&1 </dev/null
done
wine msiexec /i "$(winepath -w "$msi")" /qn >"$work/install.log" 2>&1 </dev/null ||
    { cat "$work/install.log" >&2; exit 1; }
installed="C:\\Program Files\\睿衡达成绩评估系统"
unix_installed="$WINEPREFIX/drive_c/Program Files/睿衡达成绩评估系统"

# The working folder: the demonstration catalogue and a score workbook.
folder="$WINEPREFIX/drive_c/users/Public/成绩"
mkdir -p "$folder"
(
    cd "$folder"
    wine "$installed\\catalogue-init.exe" --demo Data.mdb >"$work/init.log" 2>&1 </dev/null || true
    WINEPATH="$installed" wine "$top/build/windows/src/tools/demo-scores.exe" 初二成绩.xls >>"$work/init.log" 2>&1 </dev/null || true
)
[ -s "$folder/Data.mdb" ] && [ -s "$folder/初二成绩.xls" ] || { cat "$work/init.log" >&2; exit 1; }

# On a virtual display, in Wine's desktop window of 1100 x 720, where the window is centred: the
# clicks are at fixed places of it.
cat >"$work/shoot.sh" <<'EOF'
set -euo pipefail
shoot() { xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$1"; }
(cd "$FOLDER" && wine explorer.exe /desktop=shot,1100x720 "$PROGRAM" >/dev/null 2>&1 </dev/null) &
sleep 15
xdotool mousemove 340 166 click 1; sleep 1   # the first school
xdotool mousemove 480 166 click 1; sleep 1   # its grade
xdotool mousemove 630 166 click 1; sleep 2   # the first class
shoot "$OUT/windows-main-window.png"
xdotool mousemove 431 539 click 1; sleep 4   # 导入年级数据
shoot "$OUT/windows-open-dialog.png"
wineserver -k
EOF
FOLDER="$folder" PROGRAM="$installed\\score-evaluation.exe" OUT="$top/docs" \
    xvfb-run -a -s "-screen 0 1100x720x24" bash "$work/shoot.sh"
[ -f "$unix_installed/score-evaluation.exe" ] || exit 1
echo "docs/windows-main-window.png"
echo "docs/windows-open-dialog.png"
