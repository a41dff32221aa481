#pragma once
// A home of its own for a test that starts the program: the user's settings, data and cache
// folders lie in a temporary folder that is removed afterwards.
//
// Opening a model file asks whether to write its material file; unless a test scripts its
// message boxes itself, the answer is No, and any other message box fails the test (instead
// of waiting for a click that never comes).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>

#include "platform/ui/message_box.h"
#include "resources/ids.h"

struct TestHome {
    TestHome() {
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            qputenv(variable, (folder.path() + "/" + variable).toUtf8());
        }
        ui::SetMessageBoxScript([](const ui::MessageBoxRequest& request) {
            if (request.helpId == res::str::ConvAskMaterialFile) {
                return static_cast<int>(ui::kIdNo);
            }
            ADD_FAILURE() << "unexpected message: " << request.text;
            return static_cast<int>(ui::kIdCancel);
        });
    }
    ~TestHome() { ui::SetMessageBoxScript(nullptr); }
    std::filesystem::path Path() const { return folder.path().toStdString(); }
    // The folder of the program's own files in the XDG folder of the variable.
    std::filesystem::path ProgramFolder(const char* variable) const {
        return Path() / variable / "zenor";
    }
    // The sample scene with its textures, copied into the home, so that what a test writes
    // beside it stays there; the scene's path.
    std::filesystem::path CopySampleScene() const {
        const std::filesystem::path samples = std::filesystem::path(ZR_SOURCE_DIR) / "samples";
        for (const char* name : {"courtyard.3ds", "TILES.PNG", "BRICKS.PNG"}) {
            std::filesystem::copy_file(samples / name, Path() / name);
        }
        return Path() / "courtyard.3ds";
    }
    QTemporaryDir folder;
};
