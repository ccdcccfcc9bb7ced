/*
 * Assembles the source that a CDHtmDlgEx document runs: the web channel client when dragging is
 * on, then a behaviour function called with the map's two flags. The function installs
 * capture-phase listeners on the window, only once per window thanks to a flag it sets on window.
 * Between events it keeps three pieces of state: the button held down, whether a drag is under
 * way, and a flag that swallows the browser's own click after a release it handled, until a
 * zero-delay timer clears it. Drags reach the dialog through the channel's host object as
 * DragStart, DragMove and DragEnd calls.
 */
#include "web/HtmDlgScript.h"

#include <QFile>

namespace {

// The page-side rules. Listeners sit on the window in the capture phase, so they
// see every mouse event first and judge it by its source element only, never its
// ancestors. While a button is held every mouse event is kept from the page, as a
// window that holds the mouse capture keeps them from the browser.
constexpr char kBehaviour[] = R"JS(
(function (map) {
    'use strict';
    if (window.__orvaneHtmDlg) return;
    window.__orvaneHtmDlg = true;

    var host = null;
    if (map.drag && typeof qt !== 'undefined' && qt.webChannelTransport)
        new QWebChannel(qt.webChannelTransport, function (channel) { host = channel.objects.host; });

    function isElement(n) { return n && n.nodeType === 1; }
    function isButton(n) { return map.buttons && isElement(n) && n.getAttribute('class') === 'button'; }
    function isDisabled(n) { return n.disabled === true || n.hasAttribute('disabled'); }
    function isBackground(n) { return isElement(n) && /^(body|td|div)$/i.test(n.tagName); }
    function isEditable(n) {
        var e = isElement(n) ? n : (n ? n.parentElement : null);
        return !!e && (e.isContentEditable || /^(input|textarea|select)$/i.test(e.tagName));
    }
    // Pictures of the sprite: 0 normal, 1 hover, 2 pressed.
    function show(n, picture) { n.style.backgroundPositionX = (-picture * n.offsetWidth) + 'px'; }
    function cancel(e) { e.preventDefault(); }
    function swallow(e) { e.stopImmediatePropagation(); e.preventDefault(); }

    var pressed = null;       // the button held down
    var swallowClick = false; // the browser's own click after a release we handled
    var dragging = false;

    function endDrag() {
        if (!dragging) return;
        dragging = false;
        if (host) host.DragEnd();
    }
    function handled() {
        swallowClick = true;
        setTimeout(function () { swallowClick = false; }, 0);
    }

    window.addEventListener('mousedown', function (e) {
        if (pressed) { swallow(e); return; }
        var t = e.target;
        if (isButton(t)) {
            cancel(e);
            if (!isDisabled(t)) { pressed = t; show(t, 2); }
            return;
        }
        if (isBackground(t)) {
            cancel(e);
            if (map.drag && e.button === 0 && host) { dragging = true; host.DragStart(); }
        }
    }, true);

    window.addEventListener('mouseup', function (e) {
        if (pressed) {
            swallow(e);
            if (e.button !== 0 && e.button !== 2) return;
            var b = pressed;
            pressed = null;
            var r = b.getBoundingClientRect();
            var inside = e.clientX >= r.left && e.clientX < r.right && e.clientY >= r.top && e.clientY < r.bottom;
            handled();
            if (inside) { show(b, 1); b.click(); } else { show(b, 0); }
            return;
        }
        endDrag();
        var t = e.target;
        if (isButton(t)) {
            cancel(e);
            if (!isDisabled(t)) { show(t, 1); handled(); t.click(); }
            return;
        }
        if (isBackground(t)) cancel(e);
    }, true);

    window.addEventListener('mousemove', function (e) {
        if (pressed) { swallow(e); return; }
        if (dragging) {
            if (e.buttons & 1) { if (host) host.DragMove(); } else { endDrag(); }
        }
        if (isBackground(e.target)) cancel(e);
    }, true);

    window.addEventListener('mouseover', function (e) {
        if (pressed) { swallow(e); return; }
        var t = e.target;
        if (isButton(t)) { cancel(e); if (!isDisabled(t)) show(t, 1); }
    }, true);

    window.addEventListener('mouseout', function (e) {
        if (pressed) { swallow(e); return; }
        var t = e.target;
        if (isButton(t)) { cancel(e); show(t, 0); }
    }, true);

    // A button's clicks come from the release rules alone; a click from the
    // keyboard (detail 0) still reaches it.
    window.addEventListener('click', function (e) {
        if (!e.isTrusted || e.detail === 0) return;
        if (swallowClick || pressed || isButton(e.target)) swallow(e);
    }, true);
    window.addEventListener('auxclick', function (e) { if (swallowClick || pressed) swallow(e); }, true);
    window.addEventListener('dblclick', function (e) { if (isButton(e.target)) swallow(e); }, true);

    window.addEventListener('contextmenu', function (e) {
        if (pressed || isBackground(e.target)) swallow(e);
    }, true);
    window.addEventListener('selectstart', function (e) { if (!isEditable(e.target)) cancel(e); }, true);
    window.addEventListener('blur', endDrag);
})
)JS";

// Reads the web channel client from Qt's resources; an empty string when the resource cannot be
// opened.
QString WebChannelClient() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

// Builds the source anew on every call, so maps with different flags give different scripts.
QString HtmDlgScript(const HtmEventMap& map) {
    // The client is read on the first call only, and every later call reuses that text, whatever
    // its map.
    static const QString client = WebChannelClient();
    // The behaviour text is a parenthesised function expression, so appending this calls it:
    // imageButtons true and dragFromBackground false give ({buttons: true, drag: false}); after
    // the closing parenthesis.
    const QString args = QStringLiteral("({buttons: %1, drag: %2});\n")
                             .arg(map.imageButtons ? QLatin1String("true") : QLatin1String("false"),
                                  map.dragFromBackground ? QLatin1String("true") : QLatin1String("false"));
    // The client goes in only when dragging is on, since only then does the behaviour open a
    // channel to the host.
    QString source = map.dragFromBackground ? client : QString();
    // Trimming drops the raw string's surrounding newlines so the argument list follows the
    // function's closing parenthesis directly; the leading newline keeps the behaviour off the
    // client's last line.
    source += QLatin1Char('\n') + QString::fromUtf8(kBehaviour).trimmed() + args;
    return source;
}
