#include "SignIn.h"
#include "Pages.h"

namespace {

// Placeholders: TITLE (three places), COLOUR (two) and CALLBACK. A scripted action's cookie field
// "0" adds nocookie=1 to the callback address and "service" adds cookiepath=1. The page polls only
// while it is visible, every 200 ms, and a failed poll is simply tried again.
const char* kAuthorizeHead = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{{TITLE}}</title>
<style>
body{margin:0;font:14px "微软雅黑","WenQuanYi Micro Hei",sans-serif;background:#f3f5f9;color:#222}
#bar{height:56px;line-height:56px;padding-left:24px;color:#fff;font-size:18px;background:{{COLOUR}}}
#box{margin:48px auto;width:360px;padding:24px;background:#fff;border:1px solid #d5dbe6}
#account{width:100%;height:34px;box-sizing:border-box;font:inherit;padding:0 8px;margin:12px 0 18px}
#authorize{width:100%;height:38px;font:inherit;font-size:16px;color:#fff;background:{{COLOUR}};border:0;cursor:pointer}
</style></head>
<body><div id="bar">{{TITLE}}</div>
<div id="box"><div>使用{{TITLE}}账号登录 Orvane</div>
<input id="account" type="text" autocomplete="off" spellcheck="false" placeholder="账号">
<button id="authorize" type="button">授权并登录</button></div>
<script>
'use strict';
var $ = function (id) { return document.getElementById(id); };
var cookie = '';
function authorize() {
  var account = $('account').value.trim();
  if (account === '') { $('account').focus(); return; }
  location.href = '{{CALLBACK}}' + encodeURIComponent(account) +
                  (cookie === '0' ? '&nocookie=1' : cookie === 'service' ? '&cookiepath=1' : '');
}
$('authorize').addEventListener('click', authorize);
$('account').addEventListener('keydown', function (e) { if (e.key === 'Enter') authorize(); });
// Scripted actions (/__control/queue?action=authorize or popup), carried out as the player's would be.
async function poll() {
  try {
    if (!document.hidden) {
      var answer = await fetch('/__control/next?page=signin', { cache: 'no-store' });
      if (answer.status === 200) {
        var action = await answer.json();
        if (action.action === 'authorize') {
          cookie = action.cookie || '';
          $('account').value = action.account;
          $('authorize').click();
        } else if (action.action === 'popup') {
          window.open(action.url, '_blank');
        }
      }
    }
  } catch (e) {
  }
  setTimeout(poll, 200);
}
poll();
</script></body></html>
)";

// Placeholders: TITLE, RESULT, AUTHORIZE, and SIGNED_IN, which must become a bare JavaScript
// literal, true or false.
const char* kCallback = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>{{TITLE}}</title></head>
<body style="font:14px sans-serif;background:#fff;color:#222;padding:24px">
<p id="result">{{RESULT}}</p>
<script>
// As the real callback pages do, a signed-in player is told so in a message box;
// one who is not goes back to the authorisation page.
if ({{SIGNED_IN}}) alert('授权成功，请返回游戏登录页');
else setTimeout(function () { location.href = '{{AUTHORIZE}}'; }, 1000);
</script></body></html>
)";

std::string Replace(std::string text, const std::string& name, const std::string& value) {
    const std::string key = "{{" + name + "}}";
    // The search resumes after the inserted value, so a value that itself contains the key is not
    // replaced again. For example, Replace("{{A}}-{{A}}", "A", "x") gives "x-x".
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}

} // namespace

const std::vector<SignInService>& SignInServices() {
    // A function-local static is built once, on the first call, and lives until exit. This is why
    // the route handlers can keep references to its elements.
    static const std::vector<SignInService> services = {
        {"qzone",
         "QQ",
         "/qzone/redirectToAuthorize.do",
         "/oauth2.0/authorize",
         "/qzone/callback.do?code=",
         {"/qzone/callback.do", "/qzone/extAutoBind.do"}},
        {"weibo",
         "新浪微博",
         "/weibo/redirectToAuthorize.do",
         "/weibo/authorize",
         "/weibo/callback.do?state=orvn&code=",
         {"/weibo/callback.do"}},
        {"weixin",
         "微信",
         "/weixin/redirectToAuthorize.do",
         "/weixin/authorize",
         "/weixin/callback.do?code=",
         {"/weixin/callback.do"}},
    };
    return services;
}

std::string UrlEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The unreserved characters of RFC 3986 pass through; every other byte, including each
        // byte of a multi-byte UTF-8 character, becomes %XX.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The high nibble comes first. For the byte 0xC3, c >> 4 is 12, giving 'C', and c & 15
            // is 3, so the result is "%C3".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string PauthCookie(const std::string& service, int serial, const std::string& account,
                        bool serviceOnly) {
    // For example, ("weibo", 3, "a b", true) gives "Pauth=weibo.3.a%20b; Path=/weibo/", and with
    // serviceOnly false it gives "...; Path=/".
    return "Pauth=" + service + "." + std::to_string(serial) + "." + UrlEncode(account) + "; Path=/" +
           (serviceOnly ? service + "/" : "");
}

std::string PauthRemoval() {
    // Max-Age=0 together with the same Path=/ deletes a cookie set by PauthCookie without
    // serviceOnly; one with Path=/<service>/ is not matched.
    return "Pauth=; Path=/; Max-Age=0";
}

std::string AuthorizePage(const SignInService& service) {
    // Any name other than "qzone" or "weibo" gets the third colour.
    const std::string colour = service.name == "qzone"   ? "#12b7f5"
                               : service.name == "weibo" ? "#e6162d"
                                                         : "#07c160";
    // Only the title is HTML-escaped. The colour and callback come from the fixed service table.
    std::string page = Replace(kAuthorizeHead, "TITLE", HtmlEscape(service.title));
    page = Replace(page, "COLOUR", colour);
    return Replace(page, "CALLBACK", service.callbackStart);
}

std::string CallbackPage(const SignInService& service, const std::string& account) {
    std::string page = Replace(kCallback, "TITLE", HtmlEscape(service.title) + " 登录");
    // An empty account means nobody was signed in, and the page then shows the not-completed text
    // instead of the account.
    page = Replace(page, "RESULT", account.empty() ? "授权未完成" : "已登录：" + HtmlEscape(account));
    page = Replace(page, "AUTHORIZE", service.authorizePath);
    // With "false" the page's script returns the player to authorizePath after one second; with
    // "true" it shows a message box.
    return Replace(page, "SIGNED_IN", account.empty() ? "false" : "true");
}
