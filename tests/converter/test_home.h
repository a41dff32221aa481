#pragma once
// A home of its own for a test that starts the program: the user's settings, data and cache
// folders lie in a temporary folder that is removed afterwards.

#include <QByteArray>
#include <QTemporaryDir>
#include <filesystem>

struct TestHome {
    TestHome() {
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            qputenv(variable, (folder.path() + "/" + variable).toUtf8());
        }
    }
    std::filesystem::path Path() const { return folder.path().toStdString(); }
    // The folder of the program's own files in the XDG folder of the variable.
    std::filesystem::path ProgramFolder(const char* variable) const {
        return Path() / variable / "zenor";
    }
    QTemporaryDir folder;
};
