#pragma once

#include <QApplication>
#include <gtest/gtest.h>

// The main of a test executable whose tests need a QApplication. The offscreen platform serves,
// also when the build lists the tests without the environment that ctest gives them.
inline int runQtTests(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
