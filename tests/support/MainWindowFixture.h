#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <memory>

#include "app/frmScreenCapture.h"
#include "platform/core/PictureObject.h"
#include "platform/grab/ScreenGrabber.h"
#include "platform/registry/Registry.h"
#include "support/StoredNames.h"

// A placement value as the settings store holds it now, by its stored name ("MainLeft").
inline std::int32_t storedPlacement(const std::string& name) {
    return testing_support::stored::storedNumber(testing_support::stored::kApplicationKey, name)
        .value();
}

// A main window loaded and shown on the test display.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        grabber = platform::makeScreenGrabber();
        window = std::make_unique<app::frmScreenCapture>(*grabber);
        window->Load();
        window->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    static platform::PictureObject solidPicture(int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        return platform::PictureObject(image);
    }

    std::unique_ptr<platform::ScreenGrabber> grabber;
    std::unique_ptr<app::frmScreenCapture> window;
};
