#pragma once
// Game windows without an X server: which exist and are mapped, where they were
// put, and what was posted to them.
#include "mainwnd/GameWindows.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

class FakeGameWindows final : public GameWindows {
public:
    std::set<WindowId> existing;
    std::set<WindowId> mapped;
    std::set<WindowId> detached;
    std::map<WindowId, platform::DeviceRect> placed;
    std::vector<WindowId> focused;
    std::vector<std::pair<WindowId, ipc::Message>> posted;
    int flushes = 0;

    // The windows that were asked to close.
    std::set<WindowId> Closed() const {
        std::set<WindowId> out;
        for (const auto& [w, m] : posted)
            if (m.id == WM_SYSCOMMAND) out.insert(w);
        return out;
    }

    bool Exists(WindowId w) const override { return existing.count(w) != 0; }
    bool Mapped(WindowId w) const override { return Exists(w) && mapped.count(w) != 0; }
    void Show(WindowId w, bool show) override {
        if (!Exists(w)) return;
        if (show)
            mapped.insert(w);
        else
            mapped.erase(w);
    }
    void Move(WindowId w, const platform::DeviceRect& r) override {
        if (Exists(w)) placed[w] = r;
    }
    void Focus(WindowId w) override { focused.push_back(w); }
    void Detach(WindowId w) override {
        detached.insert(w);
        mapped.erase(w);
    }
    void Flush() override { ++flushes; }
    void Post(WindowId w, const ipc::Message& m) override {
        if (Exists(w)) posted.emplace_back(w, m);
    }
};
