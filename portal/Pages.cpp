/*
 * Holds the portal's pages as raw-string templates and assembles them. LoginPage splices generated
 * button CSS between the login page's head and body. GamePage fills the game template's two
 * placeholders with HTML-escaped text, and the other pages return fixed text. The login page's
 * script reaches the launcher by setting location.href to app: addresses, and every 200 ms it
 * polls /__control/next for scripted actions, which it replays as clicks. The game page animates a
 * canvas at a rate that drops when idle and stops when hidden, and loops a short generated tune.
 */
#include "Pages.h"

#include "ButtonSprite.h"

#include <map>

namespace {

// The template with each "{{name}}" replaced by its value, in one pass: a value
// is never searched for names itself.
std::string Fill(const std::string& page, const std::map<std::string, std::string>& values) {
    // Text between placeholders is copied from page, and from marks the first byte not yet copied.
    std::string out;
    std::size_t from = 0;
    for (std::size_t open = page.find("{{"); open != std::string::npos; open = page.find("{{", from)) {
        std::size_t close = page.find("}}", open);
        // A "{{" with no closing "}}" ends the loop, and the final append copies everything from
        // the previous placeholder's end onward unchanged.
        if (close == std::string::npos) break;
        out.append(page, from, open - from);
        auto value = values.find(page.substr(open + 2, close - open - 2));
        // An unknown name is kept literally, braces included: "a{{X}}b" gives "a1b" when X maps to
        // "1", and "a{{X}}b" again when X has no value.
        out += value != values.end() ? value->second : page.substr(open, close + 2 - open);
        // The search resumes in page after "}}", never in out, so a value containing "{{" is not
        // filled again.
        from = close + 2;
    }
    return out.append(page, from);
}

// Returned as it stands by HomePage; it has no placeholders.
const char* kHome = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>6182 游戏</title></head>
<body style="font-family:sans-serif;background:#12324f;color:#fff">
<h1>6182 游戏平台</h1><p>Orvane 本地门户</p></body></html>
)";

// The panel is 520 x 360 in the middle of the 1483 x 759 page; nothing but the
// panel is painted in any colour other than magenta, and its edges are square,
// so no blended pixel lies between the two.
const char* kLoginHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Orvane 游戏登录</title>
<style>
html,body{margin:0;padding:0;width:1483px;height:759px;overflow:hidden;background:#ff00ff}
body{font:14px "微软雅黑","WenQuanYi Micro Hei",sans-serif;color:#e8ecff;cursor:default;
  -webkit-user-select:none;user-select:none}
#panel{position:absolute;left:481px;top:199px;width:520px;height:360px;background:#1b2350}
#caption{position:absolute;left:0;top:0;width:520px;height:44px;background:#121838}
#caption b{position:absolute;left:18px;top:11px;font-size:16px;letter-spacing:1px}
.button{position:absolute;display:block;color:#fff;text-align:center;cursor:pointer}
#minimize{left:448px;top:10px}
#exit{left:480px;top:10px}
label{position:absolute;left:60px;width:60px;text-align:right;color:#b7c0e8}
#server,#account{position:absolute;left:130px;width:300px;height:32px;box-sizing:border-box;
  font:inherit;color:#111;background:#f4f6fb;border:1px solid #5a6aa8;padding:0 8px}
#server{top:72px}
#account{top:120px}
#message{position:absolute;left:130px;top:160px;width:300px;height:20px;color:#ff8a8a}
#login{left:130px;top:186px;font-size:16px;letter-spacing:4px}
#openurl{left:334px;top:240px;font-size:13px}
#ext{position:absolute;left:0;top:296px;width:520px;height:64px;background:#161d44}
#ext span{position:absolute;left:40px;top:22px;color:#b7c0e8}
#ext a{position:absolute;top:18px;width:76px;height:28px;line-height:28px;text-align:center;
  color:#fff;text-decoration:none;font-size:13px}
#qq{left:160px;background:#2a7de1}
#weibo{left:250px;background:#d8423a}
#weixin{left:340px;background:#27a046}
#ext a:hover{filter:brightness(1.2)}
)";

const char* kLoginBody = R"(</style></head>
<body>
<div id="panel">
 <div id="caption"><b>Orvane 游戏登录</b>
  <span class="button" id="minimize" title="最小化"></span><span class="button" id="exit" title="退出"></span></div>
 <label for="server" style="top:78px">服务器</label>
 <select id="server">
  <option value="电信1区">电信1区</option>
  <option value="电信2区">电信2区</option>
  <option value="网通1区">网通1区</option>
  <option value="双线》龙腾四海">双线》龙腾四海</option>
 </select>
 <label for="account" style="top:126px">账号</label>
 <input id="account" type="text" maxlength="16" autocomplete="off" spellcheck="false" placeholder="请输入账号">
 <p id="message"></p>
 <span class="button" id="login">登录游戏</span>
 <span class="button" id="openurl">进入官网</span>
 <div id="ext"><span>其他账号登录：</span>
  <a id="qq" href="/qzone/redirectToAuthorize.do?params=game%3Dorvn%26from%3Dwd">QQ</a>
  <a id="weibo" href="/weibo/redirectToAuthorize.do?params=game%3Dorvn%26from%3Dwd">微博</a>
  <a id="weixin" href="/weixin/redirectToAuthorize.do?params=game%3Dorvn%26from%3Dwd">微信</a></div>
</div>
<script>
'use strict';
var $ = function (id) { return document.getElementById(id); };

// Every request to the launcher is an "app:" address set by script.
function send(address) { location.href = address; }
function say(text) { $('message').textContent = text; }
function gameAddress(server, account) {
  return location.origin + '/game.htm?server=' + encodeURIComponent(server) +
         '&account=' + encodeURIComponent(account);
}
function login() {
  var server = $('server').value, account = $('account').value;
  if (account.trim() === '') { say('请输入账号'); $('account').focus(); return; }
  say('');
  send('app://loadgame/' + encodeURIComponent(server + '-' + account) + '|' + gameAddress(server, account));
}
$('login').addEventListener('click', login);
$('account').addEventListener('keydown', function (e) { if (e.key === 'Enter') login(); });
$('exit').addEventListener('click', function () { send('app://exitgame'); });
$('minimize').addEventListener('click', function () { send('app://minimize'); });
$('openurl').addEventListener('click', function () {
  send('app://openurls/|' + ('url' in this.dataset ? this.dataset.url : location.origin + '/'));
});

// Scripted actions (/__control/queue), carried out as the user's clicks would be.
function chooseServer(name) {
  var select = $('server');
  for (var i = 0; i < select.options.length; ++i)
    if (select.options[i].value === name) { select.selectedIndex = i; return; }
  select.add(new Option(name, name));
  select.selectedIndex = select.options.length - 1;
}
var actions = {
  login: function (a) {
    var cut = a.text.lastIndexOf('-');
    if (cut >= 0) chooseServer(a.text.slice(0, cut));
    $('account').value = a.text.slice(cut + 1);
    $('login').click();
  },
  exitgame: function () { $('exit').click(); },
  minimize: function () { $('minimize').click(); },
  openurls: function (a) {
    var button = $('openurl');
    if (a.url !== undefined) button.dataset.url = a.url;
    button.click();
    delete button.dataset.url;
  },
  signin: function (a) { $(a.service).click(); },
  raw: function (a) { send(a.url); }
};
// A sign-in through QQ, Weibo or Weixin leaves the "Pauth" cookie
// (<service>.<serial>.<account>) for this host; a new one logs its account in on
// the chosen server. The one found at load time is an earlier sign-in's.
function pauth() {
  var m = document.cookie.match(/(?:^|;\s*)Pauth=([^;]*)/);
  return m ? m[1] : '';
}
var seenPauth = pauth();
function noticeSignIn() {
  var value = pauth();
  if (value === '' || value === seenPauth) return;
  seenPauth = value;
  var parts = value.split('.');
  if (parts.length < 3) return;
  var account = decodeURIComponent(parts.slice(2).join('.'));
  var server = $('server').value;
  send('app://loadgame/' + encodeURIComponent(server + '-' + account) + '|' + gameAddress(server, account));
}
// Only a page shown at its size takes actions: the launcher's main window keeps a
// hidden 1 x 1 copy of this page that must leave them to the visible one.
function shown() { return !document.hidden && innerWidth >= 400 && innerHeight >= 300; }
async function poll() {
  try {
    if (shown()) {
      noticeSignIn();
      var answer = await fetch('/__control/next', { cache: 'no-store' });
      if (answer.status === 200) {
        var action = await answer.json();
        if (Object.prototype.hasOwnProperty.call(actions, action.action)) actions[action.action](action);
      }
    }
  } catch (e) {
  }
  setTimeout(poll, 200);
}
poll();
</script>
</body></html>
)";

// Both glyphs are drawn in the 28 x 24 coordinates of the minimize and exit buttons. The cross
// runs from 9.5 to 18.5 across and 7.5 to 16.5 down, centred on (14, 12). geometricPrecision
// overrides the sprite's crispEdges so that its diagonals are smoothed.
const char* kMinimizeGlyph = "<rect x='9' y='15' width='10' height='2' fill='#ffffff'/>";
const char* kExitGlyph =
    "<path d='M9.5 7.5 L18.5 16.5 M18.5 7.5 L9.5 16.5' stroke='#ffffff' stroke-width='2' "
    "shape-rendering='geometricPrecision'/>";

// {{TITLE}} and {{WHERE}} are filled by GamePage. Each frame waits on setTimeout and then draws in
// requestAnimationFrame, and pending stops a second frame from being scheduled before that one
// runs. A step's time is capped at 0.6 s. Hiding the page resets last, so the first frame after it
// is shown again moves nothing. Input after an idle spell cancels the 500 ms wait. With ?unload=1
// the page asks for confirmation before leaving.
const char* kGame = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{{TITLE}}</title>
<style>
html,body{margin:0;height:100%;overflow:hidden;background:#0b1630;color:#dfe8ff;
  font:14px "微软雅黑","WenQuanYi Micro Hei",sans-serif}
#hud{position:absolute;left:12px;top:8px}
#score{margin-left:16px;color:#ffd75a}
#sound{position:absolute;right:12px;top:8px;padding:2px 10px;cursor:pointer}
#sound.on{background:#1f7a4a}
#sound.off{background:#7a2a2a}
#field{position:absolute;left:50%;top:50%;margin:-200px 0 0 -320px;
  background:linear-gradient(#10204a,#23346e);cursor:crosshair}
</style></head>
<body>
<div id="hud">Orvane · {{WHERE}}<span id="score">得分 0</span></div>
<div id="sound" class="off">♪ 点击开启声音</div>
<canvas id="field" width="640" height="400"></canvas>
<script>
'use strict';
var $ = function (id) { return document.getElementById(id); };
var field = $('field'), g = field.getContext('2d');
var W = field.width, H = field.height;
// Every picture costs the engine a redraw of the whole view: 20 pictures a second
// while someone plays, 2 once nobody has touched the game for 10 s, none while
// the page is hidden.
var FRAME_MS = 50, IDLE_FRAME_MS = 500, IDLE_AFTER_MS = 10000;
var lastInput = performance.now();

// Stars drift and bounce; a click on one scores and sends it elsewhere.
var colours = ['#ffcf40', '#5ad1ff', '#ff7eb6', '#8dff7a', '#c49bff', '#ff9f43'];
function place(s) {
  s.r = 16 + Math.random() * 14;
  s.x = s.r + Math.random() * (W - 2 * s.r);
  s.y = s.r + Math.random() * (H - 2 * s.r);
  var angle = Math.random() * 2 * Math.PI, speed = 50 + Math.random() * 90;
  s.vx = Math.cos(angle) * speed;
  s.vy = Math.sin(angle) * speed;
  return s;
}
var stars = colours.map(function (c) { return place({ colour: c, turn: Math.random() * 6 }); });
var score = 0;

function step(dt) {
  stars.forEach(function (s) {
    s.x += s.vx * dt;
    s.y += s.vy * dt;
    if (s.x < s.r || s.x > W - s.r) { s.vx = -s.vx; s.x = Math.max(s.r, Math.min(W - s.r, s.x)); }
    if (s.y < s.r || s.y > H - s.r) { s.vy = -s.vy; s.y = Math.max(s.r, Math.min(H - s.r, s.y)); }
    s.turn += dt * 1.5;
  });
}
function drawStar(s) {
  g.beginPath();
  for (var i = 0; i < 10; ++i) {
    var a = s.turn + i * Math.PI / 5, r = i % 2 ? s.r * 0.45 : s.r;
    g.lineTo(s.x + Math.cos(a) * r, s.y + Math.sin(a) * r);
  }
  g.closePath();
  g.fillStyle = s.colour;
  g.fill();
}
function draw() {
  g.clearRect(0, 0, W, H);
  stars.forEach(drawStar);
}

var last = 0, timer = 0, pending = false;
function frame(now) {
  pending = false;
  step(last ? Math.min((now - last) / 1000, 0.6) : 0);
  last = now;
  draw();
  schedule();
}
function idle() { return performance.now() - lastInput >= IDLE_AFTER_MS; }
function schedule() {
  if (timer || pending || document.hidden) return;
  timer = setTimeout(function () {
    timer = 0;
    pending = true;
    requestAnimationFrame(frame);
  }, idle() ? IDLE_FRAME_MS : FRAME_MS);
}
function played() {
  var wasIdle = idle();
  lastInput = performance.now();
  if (wasIdle && timer) { clearTimeout(timer); timer = 0; schedule(); }
}
['pointermove', 'pointerdown', 'keydown'].forEach(function (type) { addEventListener(type, played, true); });
document.addEventListener('visibilitychange', function () {
  if (document.hidden) { clearTimeout(timer); timer = 0; last = 0; } else schedule();
});

field.addEventListener('pointerdown', function (e) {
  for (var i = stars.length - 1; i >= 0; --i) {
    var s = stars[i], dx = e.offsetX - s.x, dy = e.offsetY - s.y;
    if (dx * dx + dy * dy <= s.r * s.r) {
      score += 10;
      $('score').textContent = '得分 ' + score;
      place(s);
      draw();
      break;
    }
  }
});

// A two-second tune, looped; started at once and again on the first click or key,
// for an engine that lets sound start only after a user gesture.
var audio = null;
function tune(ctx) {
  var notes = [523.25, 659.25, 783.99, 659.25, 587.33, 698.46, 880.0, 698.46], note = 0.25;
  var rate = ctx.sampleRate, length = Math.round(rate * note);
  var buffer = ctx.createBuffer(1, length * notes.length, rate), data = buffer.getChannelData(0);
  notes.forEach(function (f, n) {
    for (var t = 0; t < length; ++t) {
      var envelope = Math.min(1, t / (0.01 * rate)) * Math.exp(-4 * t / length);
      data[n * length + t] = 0.2 * envelope * Math.sin(2 * Math.PI * f * t / rate);
    }
  });
  return buffer;
}
function showSound() {
  var on = audio !== null && audio.state === 'running';
  $('sound').textContent = on ? '♪ 声音开' : (audio ? '♪ 点击开启声音' : '无声音');
  $('sound').className = on ? 'on' : 'off';
}
function startSound() {
  try {
    if (!audio) {
      audio = new AudioContext();
      var source = audio.createBufferSource();
      source.buffer = tune(audio);
      source.loop = true;
      source.connect(audio.destination);
      source.start();
      audio.onstatechange = showSound;
    }
    if (audio.state === 'suspended') audio.resume().then(showSound, showSound);
  } catch (e) {
  }
  showSound();
}
function firstGesture() {
  startSound();
  removeEventListener('pointerdown', firstGesture, true);
  removeEventListener('keydown', firstGesture, true);
}
addEventListener('pointerdown', firstGesture, true);
addEventListener('keydown', firstGesture, true);

if (new URLSearchParams(location.search).get('unload') === '1') {
  addEventListener('beforeunload', function (e) {
    e.preventDefault();
    e.returnValue = '确定要离开游戏吗？';
    return e.returnValue;
  });
}

draw();
schedule();
startSound();
</script>
</body></html>
)";

// Fixed text with no placeholders; the first game's link has no parameters, so GamePage shows its
// default location text.
const char* kGameHall = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>6182 游戏大厅</title>
<style>
body{margin:0;background:#101a38;color:#e8ecff;font:14px "微软雅黑","WenQuanYi Micro Hei",sans-serif}
h1{margin:0;padding:18px 24px;font-size:20px;background:#0b1228}
ul{list-style:none;margin:0;padding:16px 24px}
li{display:inline-block;width:200px;margin:0 16px 16px 0;padding:14px;background:#1b2755;vertical-align:top}
li b{display:block;font-size:16px;margin-bottom:6px}
a{color:#7fc4ff}
</style></head>
<body>
<h1>6182 游戏大厅</h1>
<ul id="games">
 <li><b>Orvane</b>魔幻角色扮演<br><a id="orvane" href="/game.htm">开始游戏</a></li>
 <li><b>龙腾四海</b>双线 · 即时战斗<br><a href="/game.htm?server=%E5%8F%8C%E7%BA%BF%E3%80%8B%E9%BE%99%E8%85%BE%E5%9B%9B%E6%B5%B7">开始游戏</a></li>
 <li><b>星海远征</b>敬请期待</li>
</ul>
</body></html>
)";

} // namespace

// Replaces the five characters that could end a text run or a quoted attribute; every other byte,
// including each byte of a UTF-8 sequence, is copied unchanged, so query text shows as text rather
// than markup.
std::string HtmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Returns a new string copied from the fixed text on each call.
std::string HomePage() {
    return kHome;
}

// The order is fixed by the templates: the head opens the style sheet, the four rule blocks go
// inside it, and the body closes it. The 28 x 24 size matches the glyphs' coordinates, and the
// 300-pixel login button matches the width of the inputs above it. AddLoginRoutes builds this page
// once and reuses it.
std::string LoginPage() {
    return kLoginHead + ButtonCss("minimize", 28, 24, kGreyButton, kMinimizeGlyph) +
           ButtonCss("exit", 28, 24, kRedButton, kExitGlyph) + ButtonCss("login", 300, 40, kBlueButton) +
           ButtonCss("openurl", 96, 28, kGreyButton) + kLoginBody;
}

// With server "A" and account "b", the title gets " - A - b" appended and the location reads "A ·
// b".
std::string GamePage(const std::string& server, const std::string& account) {
    std::string title = "Orvane", where;
    // Server always comes before account, and an empty part is skipped, so a lone account gives no
    // leading separator.
    for (const std::string* part : {&server, &account}) {
        if (part->empty()) continue;
        title += " - " + *part;
        where += (where.empty() ? "" : " · ") + *part;
    }
    // The location falls back to a fixed placeholder text only when both parts are empty; both
    // values are escaped because they come straight from the query.
    return Fill(kGame, {{"TITLE", HtmlEscape(title)}, {"WHERE", HtmlEscape(where.empty() ? "试玩" : where)}});
}

// Returns a new string copied from the fixed text on each call.
std::string GameHallPage() {
    return kGameHall;
}
