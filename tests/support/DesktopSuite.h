#pragma once
// A test suite that shares one X server (with a window manager) and one local
// portal among its tests: they are started before the suite's first test and go
// after its last.
#include "support/Desktop.h"

#include <gtest/gtest.h>

class DesktopSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desktop = new Desktop;
        portalFolder = new TempHome;
        portal = new Portal(portalFolder->Root());
    }
    static void TearDownTestSuite() {
        delete portal;
        delete portalFolder;
        delete desktop;
        portal = nullptr;
        portalFolder = nullptr;
        desktop = nullptr;
    }

    inline static Desktop* desktop = nullptr;
    inline static TempHome* portalFolder = nullptr;
    inline static Portal* portal = nullptr;
};
