#!/usr/bin/env bash
# The desktop entry validates without a word (a hint, such as two main categories, included)
# and the AppStream data passes appstreamcli offline. Skips (77) where the tools are missing.
# Usage: desktop_data_test.sh RESOURCES_FOLDER
set -u
resources=$1
for tool in desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
status=0
said=$(desktop-file-validate "$resources/kestrine.desktop" 2>&1) || status=1
[ -z "$said" ] || { echo "$said"; status=1; }
appstreamcli validate --no-net --explain "$resources/com.marrowfield.Kestrine.metainfo.xml" ||
    status=1
exit $status
