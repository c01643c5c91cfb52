#!/usr/bin/env bash
# Runs `tavir-file import-qxf` as a user would on definitions written here: the files written, the
# models read back with `dump`, the JSON report, the mode filter, and a refused definition.
set -u
tool=${1:?path to tavir-file}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect NAME EXPECTED_RC ACTUAL_RC
  if [ "$2" != "$3" ]; then echo "FAIL: $1: exit $3, expected $2"; failures=$((failures + 1)); fi
}
mkdir -p "$work/defs/Acme" "$work/out" "$work/one"

cat > "$work/defs/Acme/spot.qxf" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE FixtureDefinition>
<FixtureDefinition xmlns="http://www.qlcplus.org/FixtureDefinition">
 <Manufacturer>Acme</Manufacturer>
 <Model>Spot/1</Model>
 <Type>Moving Head</Type>
 <Channel Name="Pan" Preset="PositionPan"/>
 <Channel Name="Pan fine" Preset="PositionPanFine"/>
 <Channel Name="Tilt" Preset="PositionTilt"/>
 <Channel Name="Tilt fine" Preset="PositionTiltFine"/>
 <Channel Name="Dimmer"><Group Byte="0">Intensity</Group></Channel>
 <Mode Name="Basic">
  <Channel Number="0">Pan</Channel>
  <Channel Number="1">Tilt</Channel>
  <Channel Number="2">Dimmer</Channel>
 </Mode>
 <Mode Name="Extended">
  <Channel Number="0">Pan</Channel>
  <Channel Number="1">Pan fine</Channel>
  <Channel Number="2">Tilt</Channel>
  <Channel Number="3">Tilt fine</Channel>
  <Channel Number="4">Dimmer</Channel>
 </Mode>
</FixtureDefinition>
XML
printf '<FixtureDefinition><Manufacturer>Broken' > "$work/defs/Acme/broken.qxf"

"$tool" import-qxf "$work/defs" "$work/out" > "$work/report.json"; expect "folder with a refused definition" 1 $?
python3 - "$work" <<'PY' || failures=$((failures + 1))
import json, os, sys
work = sys.argv[1]
report = json.load(open(os.path.join(work, "report.json")))
assert report["summary"] == {"definitions": 2, "refused": 1, "modes": 2, "models": 2, "leftOut": 0}, report["summary"]
broken, spot = report["definitions"]
assert broken["refused"].startswith("not XML"), broken
assert [m["mode"] for m in spot["modes"]] == ["Basic", "Extended"], spot
files = sorted(os.listdir(os.path.join(work, "out")))
assert files == ["Acme - Spot_1 (Basic).trt", "Acme - Spot_1 (Extended).trt"], files
assert spot["modes"][1]["file"].endswith("Acme - Spot_1 (Extended).trt"), spot
PY

"$tool" dump "$work/out/Acme - Spot_1 (Extended).trt" > "$work/extended.json"; expect "dump" 0 $?
python3 - "$work/extended.json" <<'PY' || failures=$((failures + 1))
import json, sys
m = json.load(open(sys.argv[1]))
got = (m["kind"], m["channelCount"], m["xChannel"], m["xFineChannel"], m["yChannel"], m["yFineChannel"],
       m["channelIcons"][:5], m["channelDescriptions"][:5], m["name"], m["manufacturer"], m["iconName"])
want = (0, 5, 1, 2, 3, 4, [12, 14, 13, 15, 22], ["Pan", "Pan fine", "Tilt", "Tilt fine", "Dimmer"],
        "Spot/1 (Extended)", "Acme", "moving-head")
assert got == want, got
PY

"$tool" import-qxf "$work/defs/Acme/spot.qxf" "$work/one" --mode Basic > /dev/null; expect "one mode" 0 $?
[ "$(ls "$work/one")" = "Acme - Spot_1 (Basic).trt" ] || { echo "FAIL: --mode writes only that mode"; failures=$((failures + 1)); }

"$tool" import-qxf "$work/defs/Acme/broken.qxf" "$work/one" > /dev/null; expect "refused definition" 1 $?
[ "$(ls "$work/one" | wc -l)" = 1 ] || { echo "FAIL: a refused definition wrote files"; failures=$((failures + 1)); }
"$tool" import-qxf "$work/defs" > /dev/null 2>&1; expect "usage" 2 $?

[ "$failures" = 0 ] && echo "all import-qxf checks passed"
exit $((failures > 0))
