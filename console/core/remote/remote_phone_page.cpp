/*
 * Builds the phone control page as one raw string literal, which lives for the whole program, so
 * the returned string_view stays valid. The page's script sends its key as the X-Tavir-Key header
 * on every fetch under /api/v1/, and as the "key" query parameter when it opens the WebSocket.
 * State arrives as "state" messages on the socket, or from GET state once a second while no socket
 * is open. Each action is a POST whose messages and error show for eight seconds, and a 401 marks
 * the key as invalid. The program and show list lists are fetched at start and again each time the
 * socket opens.
 */
#include "console/core/remote/remote_phone_page.h"

namespace tavir {

// Texts from the console (program names, messages) reach the page only through textContent, never
// as markup. The key comes from the address's fragment, which the browser never sends to a server.
std::string_view RemotePhonePage() {
  // A failed or closed socket reconnects after 1, 2, 4, 8 and then 10 s, and the delay resets to 1
  // s once a socket opens. The master slider sends at most one level per 100 ms. If the last level
  // went 40 ms ago, the next waits 60 ms and then sends whatever level is pending, so values in
  // between are dropped. For 1 s after a touch, incoming state leaves the thumb alone. timeText
  // turns 75300 ms into "1:15.3". A refused open-program carrying a question, or a message ending
  // in "?", asks the user to confirm, then resends with answer true. Changing the address's
  // fragment reloads the page so a new key takes effect.
  return R"html(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">
<meta name="color-scheme" content="dark">
<title>TAVIR 远程控制</title>
<link rel="icon" href="data:,">
<style>
*{box-sizing:border-box}
html,body{margin:0;background:#111;color:#eee;font:16px/1.35 system-ui,"Noto Sans CJK SC",sans-serif}
body{padding:10px 10px 112px}
h2{font-size:14px;font-weight:600;color:#9ab;margin:18px 2px 6px;text-transform:uppercase;letter-spacing:.04em}
.card{background:#1c1f24;border:1px solid #2b3038;border-radius:12px;padding:10px 12px}
.row{display:flex;align-items:center;gap:8px}
.grow{flex:1;min-width:0}
#conn{font-size:13px;padding:2px 8px;border-radius:10px;background:#533;color:#fcc}
#conn.on{background:#253;color:#cfc}
#playState{font-weight:700;font-size:18px}
#playState.playing{color:#6e6}#playState.paused{color:#fc4}#playState.stopped{color:#aaa}
#step{font-size:40px;font-weight:700;font-variant-numeric:tabular-nums;letter-spacing:.02em}
#time{font-variant-numeric:tabular-nums;color:#bbb}
#program{overflow:hidden;text-overflow:ellipsis;white-space:nowrap;color:#cde}
.small{font-size:13px;color:#9aa}
#box.off{color:#f88}
button{font:inherit;color:#fff;background:#2c323b;border:1px solid #3b434e;border-radius:10px;min-height:48px;padding:8px 12px;touch-action:manipulation}
button:active{filter:brightness(1.4)}
button:disabled{opacity:.45}
#blackout[aria-pressed="true"]{background:#a11;border-color:#e44}
input[type=range]{width:100%;height:44px;accent-color:#4af}
#masterValue{min-width:3.2em;text-align:right;font-variant-numeric:tabular-nums}
ul{list-style:none;margin:0;padding:0}
li button{width:100%;text-align:left;margin:3px 0;overflow:hidden;text-overflow:ellipsis;white-space:nowrap}
li button.current{border-color:#4af;background:#1d3550}
#messages{min-height:1.4em;margin-top:8px;color:#fd8;white-space:pre-wrap}
#messages.error{color:#f99}
.empty{color:#778;font-size:14px;padding:6px 2px}
#transport{position:fixed;left:0;right:0;bottom:0;display:grid;grid-template-columns:1.4fr 1fr 1fr;gap:8px;
  padding:10px 10px calc(10px + env(safe-area-inset-bottom));background:#0b0c0e;border-top:1px solid #2b3038}
#transport button{min-height:72px;font-size:19px;font-weight:700;white-space:nowrap;padding:8px 4px}
#play{background:#1f6f3a;border-color:#2f9a52}
#pause{background:#7a5b12;border-color:#a37a1c}
#stop{background:#7a1f1f;border-color:#a32c2c}
</style></head>
<body>
<div class="card">
  <div class="row"><span id="playState" class="stopped grow">停止</span><span id="conn">连接中…</span></div>
  <div class="row"><span id="step" class="grow">—</span><span id="time">0:00.0</span></div>
  <div id="program">未打开程序</div>
  <div class="row small"><span id="box" class="grow">—</span><span id="mode"></span></div>
  <div id="messages" role="status" aria-live="polite"></div>
</div>

<h2>总控</h2>
<div class="card">
  <div class="row"><input id="master" class="grow" type="range" min="0" max="255" value="255" aria-label="总控">
    <span id="masterValue">255</span></div>
  <button id="blackout" aria-pressed="false" style="width:100%;margin-top:6px">黑场 关</button>
</div>

<h2>程序</h2>
<div class="card"><ul id="programs"><li class="empty">没有程序</li></ul></div>

<h2>节目单</h2>
<div class="card">
  <ul id="showlist"><li class="empty">节目单为空</li></ul>
  <button id="showlistStop" style="width:100%;margin-top:6px">停止节目单</button>
</div>

<div id="transport">
  <button id="play">▶ 播放</button><button id="pause">❚❚ 暂停</button><button id="stop">■ 停止</button>
</div>

<script>
"use strict";
const key = new URLSearchParams(location.hash.slice(1)).get("key") || "";
const $ = (id) => document.getElementById(id);
const state = {masterHeldUntil: 0, blackout: false, program: "", ws: null, wsOpen: false, retry: 1000,
  poller: 0, messageTimer: 0};

// Field names as the API spells them, with the state's own names as a second choice.
function pick(s, ...names) { for (const n of names) if (s[n] !== undefined) return s[n]; return undefined; }

async function call(method, path, body) {
  const headers = {};
  if (key) headers["X-Tavir-Key"] = key;
  if (body !== undefined) headers["Content-Type"] = "application/json";
  try {
    const r = await fetch("/api/v1/" + path, {method, headers, cache: "no-store",
      body: body === undefined ? undefined : JSON.stringify(body)});
    let data = {};
    try { data = await r.json(); } catch (e) { data = {}; }
    if (r.status === 401) setConnection(false, "密钥无效");
    return {status: r.status, data};
  } catch (e) {
    return {status: 0, data: {error: "无法连接控台"}};
  }
}

function say(texts, isError) {
  const box = $("messages");
  box.textContent = texts.filter(Boolean).join("\n");
  box.className = isError ? "error" : "";
  clearTimeout(state.messageTimer);
  if (box.textContent) state.messageTimer = setTimeout(() => { box.textContent = ""; }, 8000);
}

async function act(path, body) {
  const r = await call("POST", path, body === undefined ? {} : body);
  const d = r.data || {};
  const texts = Array.isArray(d.messages) ? d.messages.slice() : [];
  if (d.error) texts.push(typeof d.error === "string" ? d.error : JSON.stringify(d.error));
  if (r.status === 0 && !texts.length) texts.push("无法连接控台");
  say(texts, r.status !== 200 || d.outcome === "refused");
  if (!state.wsOpen) refreshState();
  return r;
}

function setConnection(on, text) {
  const c = $("conn");
  c.textContent = text || (on ? "已连接" : "连接中…");
  c.className = on ? "on" : "";
}

function timeText(ms) {
  const t = Math.max(0, Number(ms) || 0) / 1000;
  const m = Math.floor(t / 60), s = t - m * 60;
  return m + ":" + (s < 10 ? "0" : "") + s.toFixed(1);
}

const playNames = {playing: "播放中", paused: "暂停", stopped: "停止"};

function render(s) {
  if (!s || typeof s !== "object") return;
  const play = String(pick(s, "play") || "stopped");
  const ps = $("playState");
  ps.textContent = playNames[play] || play;
  ps.className = (playNames[play] ? play : "stopped") + " grow";
  const step = pick(s, "step", "stepCounter");
  $("step").textContent = step ? String(step) : "—";
  $("time").textContent = timeText(pick(s, "timeMs", "timePointMs"));
  state.program = String(pick(s, "program") || "");
  $("program").textContent = state.program || "未打开程序";
  const connected = !!pick(s, "boxConnected");
  const box = $("box");
  box.textContent = String(pick(s, "boxStatus") || (connected ? "已连接" : "未连接"));
  box.className = "grow" + (connected ? "" : " off");
  $("mode").textContent = String(pick(s, "workMode") || "");
  const master = Number(pick(s, "master"));
  if (!Number.isNaN(master) && Date.now() > state.masterHeldUntil) {
    $("master").value = master;
    $("masterValue").textContent = master;
  }
  state.blackout = !!pick(s, "blackout");
  const b = $("blackout");
  b.setAttribute("aria-pressed", state.blackout ? "true" : "false");
  b.textContent = state.blackout ? "黑场 开" : "黑场 关";
  for (const item of $("programs").querySelectorAll("button"))
    item.classList.toggle("current", item.dataset.name === state.program);
  $("showlistStop").disabled = pick(s, "showListPlaying") === false;
}

function fillList(id, items, emptyText, onTap) {
  const list = $(id);
  list.replaceChildren();
  if (!items.length) {
    const li = document.createElement("li");
    li.className = "empty";
    li.textContent = emptyText;
    list.append(li);
    return;
  }
  items.forEach((item, i) => {
    // Rows come as {"row", "program"} or as plain texts.
    const isRow = item !== null && typeof item === "object";
    const text = String(isRow ? (item.program ?? "") : item);
    const number = isRow && Number.isInteger(item.row) ? item.row : i + 1;
    const li = document.createElement("li");
    const button = document.createElement("button");
    button.textContent = isRow ? number + ". " + text : text;
    button.dataset.name = text;
    button.addEventListener("click", () => onTap(text, number));
    li.append(button);
    list.append(li);
  });
}

async function refreshState() {
  const r = await call("GET", "state");
  if (r.status === 200) { render(r.data); if (!state.wsOpen) setConnection(true, "已连接(轮询)"); }
  else if (r.status !== 401) setConnection(false);
}

async function refreshLists() {
  const p = await call("GET", "programs");
  if (p.status === 200) fillList("programs", p.data.programs || [], "没有程序", openProgram);
  const l = await call("GET", "showlist");
  if (l.status === 200) fillList("showlist", l.data.rows || [], "节目单为空",
    (text, row) => act("showlist/play", {row}));
  render({program: state.program});
}

async function openProgram(name) {
  const r = await act("open-program", {name});
  const d = r.data || {};
  // A question the console would ask comes back refused: the page asks it and sends the answer.
  const messages = Array.isArray(d.messages) ? d.messages : [];
  const question = typeof d.question === "string" ? d.question : messages.find((m) => /[？?]\s*$/.test(m));
  if (d.outcome === "refused" && question && window.confirm(question)) await act("open-program", {name, answer: true});
}

function connectSocket() {
  const url = (location.protocol === "https:" ? "wss://" : "ws://") + location.host + "/api/v1/ws" +
    (key ? "?key=" + encodeURIComponent(key) : "");
  let ws;
  try { ws = new WebSocket(url); } catch (e) { return scheduleReconnect(); }
  state.ws = ws;
  ws.onopen = () => { state.wsOpen = true; state.retry = 1000; setConnection(true); refreshLists(); };
  ws.onmessage = (event) => {
    let m;
    try { m = JSON.parse(event.data); } catch (e) { return; }
    if (m && m.type === "state") render(m.state && typeof m.state === "object" ? m.state : m);
  };
  ws.onclose = () => {
    if (state.ws !== ws) return;
    state.wsOpen = false;
    // Polling takes over at once and says whether the console still answers.
    refreshState();
    scheduleReconnect();
  };
  ws.onerror = () => { try { ws.close(); } catch (e) {} };
}

function scheduleReconnect() {
  setTimeout(connectSocket, state.retry);
  state.retry = Math.min(state.retry * 2, 10000);
}

// Without a live socket the page looks at the state once a second.
function startPolling() {
  clearInterval(state.poller);
  state.poller = setInterval(() => { if (!state.wsOpen) refreshState(); }, 1000);
}

let masterSend = 0, masterPending = null;
function sendMaster() {
  if (masterPending === null) return;
  const level = masterPending;
  masterPending = null;
  masterSend = Date.now();
  act("master", {level});
}

$("play").addEventListener("click", () => act("play"));
$("pause").addEventListener("click", () => act("pause"));
$("stop").addEventListener("click", () => act("stop"));
$("showlistStop").addEventListener("click", () => act("showlist/stop"));
$("blackout").addEventListener("click", () => act("blackout", {on: !state.blackout}));
$("master").addEventListener("input", (e) => {
  const level = Number(e.target.value);
  $("masterValue").textContent = level;
  state.masterHeldUntil = Date.now() + 1000;
  masterPending = level;
  // At most ten levels a second while the thumb moves; the last one always goes.
  const wait = 100 - (Date.now() - masterSend);
  if (wait <= 0) sendMaster(); else setTimeout(sendMaster, wait);
});
window.addEventListener("hashchange", () => location.reload());

refreshState();
refreshLists();
startPolling();
if ("WebSocket" in window) connectSocket();
</script>
</body></html>
)html";
}

}  // namespace tavir
