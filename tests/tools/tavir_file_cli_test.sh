#!/usr/bin/env bash
# Runs tavir-file as a user would: exit codes, messages, and a round trip through JSON.
set -u
tool=${1:?path to tavir-file}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
expect() {  # expect NAME EXPECTED_RC ACTUAL_RC
  if [ "$2" != "$3" ]; then echo "FAIL: $1: exit $3, expected $2"; failures=$((failures + 1)); fi
}

levels() { python3 -c "import json; print(json.dumps([($1 + c) % 256 for c in range(512)]))"; }
l0=$(levels 3); l1=$(levels 200)
cat > "$work/show.json" <<JSON
{"kind":"program","magic":"TAVIR-10","universes":2,"steps":[
 {"number":1,"hold":100,"fade":0,"levels":[$l0,$l1]},
 {"number":2,"hold":250,"fade":400,"levels":[$l1,$l0]}]}
JSON

"$tool" build "$work/show.shw" < "$work/show.json"; expect "build program" 0 $?
"$tool" check "$work/show.shw" > "$work/out" ; expect "check program" 0 $?
grep -q ": ok" "$work/out" || { echo "FAIL: check prints ok"; failures=$((failures + 1)); }
"$tool" dump "$work/show.shw" > "$work/dump.json"; expect "dump program" 0 $?
python3 - "$work/show.json" "$work/dump.json" <<'PY' || failures=$((failures + 1))
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
if a != b:
    print("FAIL: program JSON does not round-trip"); sys.exit(1)
PY
"$tool" build "$work/again.shw" < "$work/dump.json"; expect "rebuild" 0 $?
cmp -s "$work/show.shw" "$work/again.shw" || { echo "FAIL: rebuilt file differs"; failures=$((failures + 1)); }

echo "{\"kind\":\"scene\",\"master\":9,\"levels\":[$l0]}" | "$tool" build "$work/look.dmx"; expect "build scene" 0 $?
[ "$(stat -c %s "$work/look.dmx")" = 513 ] || { echo "FAIL: one-universe scene size"; failures=$((failures + 1)); }
"$tool" dump "$work/look.dmx" | grep -q '"master":9'; expect "dump scene" 0 $?

# Damaged and wrong input: non-zero exits with a message, never a crash (exit >= 128).
head -c 60 "$work/show.shw" > "$work/cut.shw"
"$tool" check "$work/cut.shw" > "$work/out"; expect "check damaged" 1 $?
grep -q "error:" "$work/out" || { echo "FAIL: damaged file not explained"; failures=$((failures + 1)); }
"$tool" dump "$work/cut.shw" 2> "$work/err"; expect "dump damaged" 1 $?
[ -s "$work/err" ] || { echo "FAIL: dump of damaged file prints nothing"; failures=$((failures + 1)); }
printf 'not json' | "$tool" build "$work/x.shw"; expect "build from bad JSON" 1 $?
[ ! -e "$work/x.shw" ] || { echo "FAIL: bad JSON left a file"; failures=$((failures + 1)); }
"$tool" dump "$work/missing.shw" 2>/dev/null; expect "missing file" 1 $?
"$tool" dump "$work/show.txt" 2>/dev/null; expect "unknown kind" 1 $?
"$tool" frobnicate "$work/show.shw" 2>/dev/null; expect "unknown command" 2 $?
"$tool" 2>/dev/null; expect "no arguments" 2 $?
"$tool" --help | grep -q "usage"; expect "help" 0 $?

# Rendering a program into a recorded program: the show is a 1 s cut scene, then a 4 s fade (255
# steps of 16 ms) held 2.5 s; each hold ends 2 ms early on the engine's hold timer.
"$tool" render "$work/show.shw" "$work/show.drd" --rate 10 --loops 2 --new-format > "$work/out"; expect "render" 0 $?
grep -q "152 frames of 2 universes at 10 frames/s" "$work/out" || { echo "FAIL: render summary"; cat "$work/out"; failures=$((failures + 1)); }
"$tool" check "$work/show.drd" > /dev/null; expect "check rendered" 0 $?
"$tool" dump "$work/show.drd" --frame 151 > "$work/render.json"; expect "dump rendered" 0 $?
python3 - "$work/render.json" "$work/dump.json" <<'PY' || failures=$((failures + 1))
import json, sys
r, p = (json.load(open(f)) for f in sys.argv[1:3])
if (r["frames"], r["framePeriodMs"], r["format"]) != (152, 100, "new"):
    print("FAIL: rendered header", r["frames"], r["framePeriodMs"], r["format"]); sys.exit(1)
if r["levels"] != p["steps"][1]["levels"]:
    print("FAIL: the last rendered frame is not the held second scene"); sys.exit(1)
PY
"$tool" render "$work/show.shw" "$work/first.drd" > /dev/null; expect "render with defaults" 0 $?
"$tool" dump "$work/first.drd" --frame 0 | python3 -c "
import json, sys
r = json.load(sys.stdin); p = json.load(open(sys.argv[1]))
sys.exit(0 if (r['frames'], r['framePeriodMs'], r['levels']) == (304, 25, p['steps'][0]['levels']) else 1)" "$work/dump.json"
expect "render at 40 frames/s from the first scene" 0 $?
cp "$work/first.drd" "$work/keep.drd"
"$tool" render "$work/cut.shw" "$work/keep.drd" 2> "$work/err"; expect "render damaged program" 1 $?
grep -q "damaged" "$work/err" || { echo "FAIL: render of a damaged program not explained"; failures=$((failures + 1)); }
cmp -s "$work/first.drd" "$work/keep.drd" || { echo "FAIL: failed render touched the output"; failures=$((failures + 1)); }
"$tool" render "$work/missing.shw" "$work/x.drd" 2>/dev/null; expect "render missing program" 1 $?
"$tool" render "$work/show.shw" "$work/no/such/x.drd" 2> "$work/err"; expect "render into a missing folder" 1 $?
grep -q "cannot create" "$work/err" || { echo "FAIL: unwritable render output not explained"; failures=$((failures + 1)); }
"$tool" render "$work/show.shw" "$work/x.shw" 2>/dev/null; expect "render into a non-.drd" 2 $?
"$tool" render "$work/show.shw" "$work/x.drd" --rate 33 2>/dev/null; expect "render at a rate not offered" 2 $?
"$tool" render "$work/show.shw" "$work/x.drd" --loops 0 2>/dev/null; expect "render no loops" 2 $?
"$tool" render "$work/show.shw" "$work/x.drd" --loops 2x 2>/dev/null; expect "render bad loops" 2 $?
"$tool" render "$work/show.shw" "$work/x.drd" --fast 2>/dev/null; expect "render unknown option" 2 $?
"$tool" render "$work/show.shw" 2>/dev/null; expect "render without output" 2 $?
ls -A "$work" | grep -q "render-" && { echo "FAIL: a temporary render file was left"; failures=$((failures + 1)); }

# Fixture libraries (.trt): JSON with the record's fields, texts in UTF-8.
python3 - "$work/fixture.json" <<'PY'
import json, sys
fixture = {"magic": "LIB-TRT", "version": "V1.0", "kind": 0, "channelCount": 6, "rgbEnabled": 1,
           "redChannel": 2, "greenChannel": 3, "blueChannel": 4, "xChannel": 5, "yChannel": 6,
           "xFineChannel": 1, "yFineChannel": 1,
           "channelIcons": [22, 1, 2, 3, 12, 13] + [0] * 34,
           "channelDescriptions": ["调光", "红色", "绿色", "蓝色", "X轴", "Y轴"] + ["CH%d" % n for n in range(7, 41)],
           "manufacturer": "光明灯光", "name": "摇头灯 230", "iconName": "beam"}
json.dump(fixture, open(sys.argv[1], "w"), ensure_ascii=False)
PY
"$tool" build "$work/beam.trt" < "$work/fixture.json"; expect "build fixture" 0 $?
head -c 3 "$work/beam.trt" | od -An -tx1 | grep -q "ff fe ff" || { echo "FAIL: fixture file does not start with a marked string"; failures=$((failures + 1)); }
"$tool" check "$work/beam.trt" > "$work/out"; expect "check fixture" 0 $?
grep -q ": ok" "$work/out" || { echo "FAIL: fixture check prints ok"; failures=$((failures + 1)); }
"$tool" dump "$work/beam.trt" > "$work/fixture-dump.json"; expect "dump fixture" 0 $?
grep -q "光明灯光" "$work/fixture-dump.json" || { echo "FAIL: fixture texts are not plain UTF-8"; failures=$((failures + 1)); }
python3 - "$work/fixture.json" "$work/fixture-dump.json" <<'PY' || failures=$((failures + 1))
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
if a != b:
    print("FAIL: fixture JSON does not round-trip"); sys.exit(1)
PY
"$tool" build "$work/again.trt" < "$work/fixture-dump.json"; expect "rebuild fixture" 0 $?
cmp -s "$work/beam.trt" "$work/again.trt" || { echo "FAIL: rebuilt fixture differs"; failures=$((failures + 1)); }
head -c 100 "$work/beam.trt" > "$work/cut.trt"
"$tool" dump "$work/cut.trt" 2> "$work/err"; expect "dump damaged fixture" 1 $?
[ -s "$work/err" ] || { echo "FAIL: dump of damaged fixture prints nothing"; failures=$((failures + 1)); }
"$tool" check "$work/cut.trt" > "$work/out"; expect "check damaged fixture" 1 $?
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); del d['name']; print(json.dumps(d))" "$work/fixture.json" \
  | "$tool" build "$work/noname.trt" 2> "$work/err"; expect "fixture JSON without a name" 1 $?
grep -q "name" "$work/err" || { echo "FAIL: missing field not named"; failures=$((failures + 1)); }
[ ! -e "$work/noname.trt" ] || { echo "FAIL: bad fixture JSON left a file"; failures=$((failures + 1)); }

# Show lists (.sml): 20 rows of texts.
python3 - "$work/list.json" <<'PY'
import json, sys
rows = [{"row": r, "programName": "", "timerText": "", "songName": "", "songLength": "", "songPath": ""}
        for r in range(1, 21)]
rows[0].update(programName="开场", songName="序曲", songLength="03:25", songPath="/music/序曲.mp3")
json.dump({"kind": "showlist", "magic": "SHOWLIST", "rows": rows}, open(sys.argv[1], "w"), ensure_ascii=False)
PY
"$tool" build "$work/night.sml" < "$work/list.json"; expect "build show list" 0 $?
"$tool" check "$work/night.sml" > "$work/out"; expect "check show list" 0 $?
grep -q ": ok" "$work/out" || { echo "FAIL: show list check prints ok"; failures=$((failures + 1)); }
"$tool" dump "$work/night.sml" > "$work/list-dump.json"; expect "dump show list" 0 $?
python3 - "$work/list.json" "$work/list-dump.json" <<'PY' || failures=$((failures + 1))
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
if a != b:
    print("FAIL: show list JSON does not round-trip"); sys.exit(1)
PY
head -c 40 "$work/night.sml" > "$work/cut.sml"
"$tool" check "$work/cut.sml" > "$work/out"; expect "check damaged show list" 1 $?
grep -q "error:" "$work/out" || { echo "FAIL: damaged show list not explained"; failures=$((failures + 1)); }

# Timer lists (.mon, .wek): the example of two entries with a one-letter remark and an empty one.
cat > "$work/timers.json" <<'JSON'
{"kind":"timers","list":"weekday","entries":[
 {"number":1,"day":0,"time":"08:30:00","command":1,"commandText":"1-播放","program":1,"fileType":"*.SHW","remark":"A"},
 {"number":2,"day":0,"time":"20:00:00","command":10,"commandText":"10-黑场","program":12,"fileType":"*.DRD","remark":""}]}
JSON
"$tool" build "$work/Week-01.wek" < "$work/timers.json"; expect "build timer list" 0 $?
[ "$(stat -c %s "$work/Week-01.wek")" = 51 ] || { echo "FAIL: timer list size"; failures=$((failures + 1)); }
"$tool" check "$work/Week-01.wek" > "$work/out"; expect "check timer list" 0 $?
grep -q ": ok" "$work/out" || { echo "FAIL: timer list check prints ok"; failures=$((failures + 1)); }
"$tool" dump "$work/Week-01.wek" > "$work/timers-dump.json"; expect "dump timer list" 0 $?
python3 - "$work/timers.json" "$work/timers-dump.json" <<'PY' || failures=$((failures + 1))
import json, sys
a, b = (json.load(open(p)) for p in sys.argv[1:3])
if a != b:
    print("FAIL: timer list JSON does not round-trip"); sys.exit(1)
PY
"$tool" build "$work/copy.wek" < "$work/timers-dump.json"; expect "rebuild timer list" 0 $?
cmp -s "$work/Week-01.wek" "$work/copy.wek" || { echo "FAIL: timer list rebuilt differently"; failures=$((failures + 1)); }
# The console refuses a weekday list as a month list's file and the reverse; so do build and check.
"$tool" build "$work/copy.mon" < "$work/timers-dump.json" 2> "$work/err"; expect "weekday JSON into .mon" 1 $?
[ ! -e "$work/copy.mon" ] || { echo "FAIL: weekday list written into .mon"; failures=$((failures + 1)); }
grep -q "weekday list in a .mon file" "$work/err" || { echo "FAIL: .mon refusal not explained"; failures=$((failures + 1)); }
cp "$work/Week-01.wek" "$work/Month-01.mon"
"$tool" check "$work/Month-01.mon" > "$work/out"; expect "check weekday list in .mon" 1 $?
grep -q "error: a weekday list in a .mon file" "$work/out" || { echo "FAIL: .mon check not explained"; failures=$((failures + 1)); }
head -c 45 "$work/Week-01.wek" > "$work/cut.wek"
"$tool" check "$work/cut.wek" > "$work/out"; expect "check damaged timer list" 1 $?
grep -q "error:" "$work/out" || { echo "FAIL: damaged timer list not explained"; failures=$((failures + 1)); }
"$tool" dump "$work/cut.wek" 2>/dev/null; expect "dump damaged timer list" 1 $?

if [ $failures -ne 0 ]; then echo "$failures failed"; exit 1; fi
echo "tavir-file command line: all checks passed"
