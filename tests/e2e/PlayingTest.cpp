// A game that keeps the engine busy: a canvas over the whole game area redrawn
// every frame with a few hundred sprites, in a real game tab. Every key and click
// the player gives it reaches the page, none lost, none twice, in the order given.
#include "MainFlowFixture.h"
#include "PageServer.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

// Each keydown and mousedown goes to /ev with its number in the page's order.
const char* const kHeavyGame = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>heavy</title>
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{display:block}</style></head><body>
<canvas id="c"></canvas><script>
const c = document.getElementById('c'), g = c.getContext('2d');
const things = Array.from({length: 300}, (_, i) => ({vx: Math.random() * 6 - 3, vy: Math.random() * 6 - 3, a: i}));
function fit() {
  c.width = innerWidth; c.height = innerHeight;
  for (const s of things) { s.x = Math.random() * c.width; s.y = Math.random() * c.height; }
}
addEventListener('resize', fit); fit();
let n = 0, t = 0;
function note(what) { n++; fetch('/ev?n=' + n + '&' + what, {cache: 'no-store'}); }
addEventListener('keydown', e => note('key=' + e.key));
addEventListener('mousedown', e => note('click=' + e.button));
(function draw() {
  t++;
  const sky = g.createLinearGradient(0, 0, 0, c.height);
  sky.addColorStop(0, 'hsl(' + (t % 360) + ',60%,30%)'); sky.addColorStop(1, '#012');
  g.fillStyle = sky; g.fillRect(0, 0, c.width, c.height);
  for (const s of things) {
    s.x = (s.x + s.vx + c.width) % c.width; s.y = (s.y + s.vy + c.height) % c.height; s.a += 0.1;
    g.save(); g.translate(s.x, s.y); g.rotate(s.a); g.fillStyle = '#fc3'; g.fillRect(-12, -12, 24, 24); g.restore();
  }
  if (t == 30) fetch('/drawing', {cache: 'no-store'});
  requestAnimationFrame(draw);
})();
</script></body></html>)";

class PlayingTest : public MainFlowFixture {};

TEST_F(PlayingTest, AHeavyGameGetsEveryKeyAndClickInOrder) {
    PageServer pages;
    pages.Serve("/heavy.htm", kHeavyGame);
    Start();
    ASSERT_TRUE(desktop.WaitForWindow("^6182Orvane$", 20s));
    std::this_thread::sleep_for(1s);
    Raw("app://loadgame/%E7%94%B5%E4%BF%A11%E5%8C%BA-heavy|http://" + pages.Host() + "/heavy.htm");
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return !Shown().empty(); }, 40s)) << "no game tab";
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return pages.Count("GET /drawing") > 0; }, 20s))
        << "the game does not draw";
    const auto area = probe.AbsoluteGeometry(Shown());

    // Clicks and keys in turn, as fast as a player gives them, while it draws.
    std::string given;
    const std::string keys = "qwertyuiop";
    for (std::size_t i = 0; i < keys.size(); ++i) {
        probe.Click(area.x + 100 + static_cast<int>(i) * 90, area.y + 100 + static_cast<int>(i) * 40);
        desktop.Xdo(std::string("key ") + keys[i]);
        given += "click=0 key=" + std::string(1, keys[i]) + " ";
    }
    const std::size_t expected = 2 * keys.size();
    ASSERT_TRUE(LauncherProbe::WaitFor([&] { return pages.Count("GET /ev?") >= static_cast<int>(expected); }, 20s))
        << "the page got " << pages.Count("GET /ev?") << " of " << expected << " events";
    std::this_thread::sleep_for(500ms);

    // The requests may arrive out of order; the page numbered its events.
    std::map<int, std::string> byNumber;
    const std::regex ev(R"(GET /ev\?n=(\d+)&(\w+=\w+))");
    for (const auto& r : pages.Requests()) {
        std::smatch m;
        if (std::regex_search(r, m, ev)) {
            EXPECT_TRUE(byNumber.emplace(std::stoi(m[1]), m[2]).second) << "twice: " << r;
        }
    }
    std::string got;
    for (const auto& [n, what] : byNumber)
        got += what + " ";
    EXPECT_EQ(byNumber.size(), expected);
    EXPECT_EQ(got, given);
    Shot("heavy-game.png");
}

} // namespace
