#pragma once
// The user's folders (settings, data, cache) of a test moved into a temporary folder, so that
// a started program neither reads nor changes those of the machine.

#include <QByteArray>
#include <QTemporaryDir>

inline void UseTemporaryUserFolders(const QTemporaryDir& home) {
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, (home.path() + "/" + variable).toUtf8());
    }
}
