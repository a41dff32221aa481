#include "persistence/material_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace persistence {

bool IsMaterialOnClipboard() {
    if (qGuiApp == nullptr) {
        return false;
    }
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasFormat(QString::fromLatin1(kMaterialClipboardFormat));
}

}  // namespace persistence
