// The link tests need an application object for their event loops. Started as
// "ipc-tests --hold-endpoint <id>", the program is instead the other process of a
// test: it holds an endpoint until it is killed.
#include "HoldEndpoint.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--hold-endpoint") == 0) return HoldEndpoint(std::stoull(argv[2]));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
