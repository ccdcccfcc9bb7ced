// The HTML dialog host with real pages and real mouse input under Xvfb and a
// window manager: image buttons, dragging from the page background, the
// navigation filter, error pages and the page's message boxes.
#include "support/Desktop.h"
#include "web/DHtmDlgEx.h"
#include "web/HtmDlgPage.h"
#include "web/WebProfile.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

Desktop* g_desktop = nullptr;
TempHome* g_home = nullptr;

// A dialog that notes what reached its hooks.
class ProbeDlg : public CDHtmDlgEx {
public:
    ProbeDlg() : CDHtmDlgEx(nullptr, Qt::FramelessWindowHint) {}
    bool OnPageNavigate(const QString& address, bool isMainFrame) override {
        navigations << address;
        return CDHtmDlgEx::OnPageNavigate(address, isMainFrame);
    }
    std::optional<bool> ShowMessage(PageMessage kind, const QString& text) override {
        if (kind == PageMessage::Prompt) return std::nullopt;
        messages << (kind == PageMessage::Alert ? QStringLiteral("alert:") : QStringLiteral("confirm:")) +
                        text;
        return kind == PageMessage::Confirm ? std::optional<bool>(false) : std::optional<bool>(true);
    }
    void OnNavigateComplete(bool ok) override {
        ++loads;
        lastLoadOk = ok;
    }
    QStringList navigations, messages;
    int loads = 0;
    bool lastLoadOk = false;
};

void Pump(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Pred> bool WaitFor(Pred done, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Pump(20ms);
    }
    return true;
}

// A 400x300 page: "b" a sprite button (100x30, its onclick counts), "two" an
// element whose class names a second class, "off" a disabled button, a table
// cell with text, a link and an input field.
const char* kPage = R"(<!DOCTYPE html><html><head><style>
body { margin: 0; width: 400px; height: 300px; background: #ddd; }
.button, .button.other { position: absolute; width: 100px; height: 30px; background: #36c; }
td { padding: 0; width: 200px; height: 40px; }
</style></head><body>
<div id="b" class="button" style="left: 20px; top: 20px" onclick="clicks.b++"></div>
<div id="two" class="button other" style="left: 140px; top: 20px" onclick="clicks.two++"></div>
<div id="off" class="button" disabled style="left: 260px; top: 20px" onclick="clicks.off++"></div>
<table style="position: absolute; left: 20px; top: 100px" cellspacing="0"><tr><td id="cell">Drag me by this text</td></tr></table>
<a id="link" href="#linked" style="position: absolute; left: 20px; top: 200px">a link</a>
<input id="field" style="position: absolute; left: 200px; top: 200px">
<script>var clicks = {b: 0, two: 0, off: 0};</script>
</body></html>)";

class HtmDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(g_desktop->Display().empty());
        const std::string file = g_home->Root() + "/page.html";
        TempHome::WriteFile(file, kPage);
        dlg = std::make_unique<ProbeDlg>();
        dlg->setGeometry(100, 100, 400, 300);
        dlg->show();
        dlg->Navigate(QUrl::fromLocalFile(QString::fromStdString(file)));
        ASSERT_TRUE(WaitFor([&] { return dlg->loads > 0; }, 30s));
        ASSERT_TRUE(dlg->lastLoadOk);
        // The page script's channel and the first frame need a moment.
        ASSERT_TRUE(WaitFor([&] { return Js("document.readyState") == "complete"; }, 10s));
        Pump(500ms);
    }
    void TearDown() override { dlg.reset(); }

    QString Js(const QString& code) {
        QString result;
        bool done = false;
        dlg->Page()->runJavaScript(code, [&](const QVariant& v) {
            result = v.toString();
            done = true;
        });
        WaitFor([&] { return done; }, 5s);
        return result;
    }
    // The centre of an element of the page, on the screen.
    QPoint Centre(const QString& id) {
        const QStringList xy = Js("(function(){var r=document.getElementById('" + id +
                                  "').getBoundingClientRect(); return Math.round(r.left + r.width / 2) + ',' "
                                  "+ Math.round(r.top + r.height / 2);})()")
                                   .split(QLatin1Char(','));
        return dlg->View()->mapToGlobal(QPoint(xy.value(0).toInt(), xy.value(1).toInt()));
    }
    QString Picture(const QString& id) {
        return Js("document.getElementById('" + id + "').style.backgroundPositionX");
    }
    QString Clicks(const QString& id) { return Js("String(clicks." + id + ")"); }
    void Xdo(const std::string& args) {
        g_desktop->Xdo(args);
        Pump(250ms);
    }
    static std::string At(QPoint p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }

    std::unique_ptr<ProbeDlg> dlg;
};

TEST_F(HtmDlgTest, ButtonPressHoldsTheMouseAndTheReleaseDecidesTheClick) {
    const QPoint b = Centre("b");
    Xdo("mousemove " + At(b));
    EXPECT_EQ(Picture("b"), "-100px"); // hover
    Xdo("mousedown 1");
    EXPECT_EQ(Picture("b"), "-200px"); // pressed
    Xdo("mousemove " + At(b + QPoint(200, 150)));
    EXPECT_EQ(Picture("b"), "-200px"); // leaving does not reset a held button
    Xdo("mouseup 1");
    EXPECT_EQ(Picture("b"), "0px"); // released outside: normal, no click
    EXPECT_EQ(Clicks("b"), "0");

    Xdo("mousemove " + At(b) + " mousedown 1");
    Xdo("mousemove " + At(b + QPoint(30, 0)) + " mouseup 1"); // still on the element
    EXPECT_EQ(Picture("b"), "-100px");
    EXPECT_EQ(Clicks("b"), "1"); // exactly one click, not the browser's own as well

    Xdo("mousemove " + At(b) + " mousedown 3");
    EXPECT_EQ(Picture("b"), "-200px");
    Xdo("mouseup 3"); // a right release ends a press too, and clicks inside
    EXPECT_EQ(Clicks("b"), "2");
    EXPECT_EQ(Picture("b"), "-100px");

    Xdo("mousemove " + At(b + QPoint(0, 200)));
    EXPECT_EQ(Picture("b"), "0px"); // out: normal
}

TEST_F(HtmDlgTest, OnlyEnabledElementsOfTheExactClassAreImageButtons) {
    const QPoint two = Centre("two"), off = Centre("off");
    Xdo("mousemove " + At(two) + " mousedown 1");
    EXPECT_EQ(Picture("two"), "");
    Xdo("mouseup 1");
    EXPECT_EQ(Clicks("two"), "1"); // an ordinary element: the browser's click

    Xdo("mousemove " + At(off));
    EXPECT_EQ(Picture("off"), ""); // no hover picture
    Xdo("mousedown 1");
    EXPECT_EQ(Picture("off"), ""); // presses are ignored
    Xdo("mouseup 1");
    EXPECT_EQ(Clicks("off"), "0");
}

TEST_F(HtmDlgTest, PressOnTheBackgroundMovesTheDialogButNotOnALinkOrField) {
    const QPoint start = dlg->geometry().topLeft();
    const QPoint field = Centre("field");
    Xdo("mousemove " + At(field) + " mousedown 1");
    Xdo("mousemove " + At(field + QPoint(40, 30)));
    Xdo("mouseup 1");
    EXPECT_EQ(dlg->geometry().topLeft(), start);
    Xdo("mousemove " + At(Centre("link")) + " click 1");
    EXPECT_EQ(dlg->geometry().topLeft(), start);
    EXPECT_EQ(Js("location.hash"), "#linked"); // the link still works

    const QPoint cell = Centre("cell");
    Xdo("mousemove " + At(cell) + " mousedown 1");
    for (int step = 1; step <= 5; ++step)
        Xdo("mousemove " + At(cell + QPoint(10 * step, 8 * step)));
    Xdo("mouseup 1");
    EXPECT_TRUE(WaitFor([&] { return dlg->geometry().topLeft() == start + QPoint(50, 40); }, 3s))
        << dlg->geometry().x() << "," << dlg->geometry().y();
    EXPECT_EQ(Js("String(window.getSelection())"), "");
}

TEST_F(HtmDlgTest, AppAddressesNeverLoadAndFailedLoadsShowNoErrorPage) {
    const QString before = Js("location.href");
    Js("location.href = 'app://exitgame/x|y'");
    ASSERT_TRUE(WaitFor([&] { return dlg->navigations.contains("app://exitgame/x|y"); }, 5s))
        << dlg->navigations.join(" ").toStdString();
    Pump(500ms);
    EXPECT_EQ(Js("location.href"), before);
    EXPECT_EQ(Js("String(clicks.b)"), "0"); // the page's scripts keep running

    const int loads = dlg->loads;
    dlg->Navigate(QUrl(QStringLiteral("http://127.0.0.1:9/")));
    ASSERT_TRUE(WaitFor([&] { return dlg->loads > loads; }, 20s));
    EXPECT_FALSE(dlg->lastLoadOk);
    // The engine's error page would name the address and the error.
    const QString text = Js("document.body ? document.body.innerText : ''");
    EXPECT_FALSE(text.contains("ERR_") || text.contains("127.0.0.1")) << text.toStdString();
}

TEST_F(HtmDlgTest, PageMessageBoxesGoThroughShowMessage) {
    EXPECT_EQ(Js("alert('你好'); String(confirm('继续？'))"), "false");
    EXPECT_EQ(dlg->messages, (QStringList{"alert:你好", "confirm:继续？"}));
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    Desktop desktop;
    TempHome home;
    g_desktop = &desktop;
    g_home = &home;
    ::setenv("DISPLAY", desktop.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    ::setenv("XDG_RUNTIME_DIR", (home.Root() + "/tmp").c_str(), 1);
    RegisterAppScheme();
    int rc = 0;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    return rc;
}
