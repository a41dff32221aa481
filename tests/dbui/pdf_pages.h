#pragma once
// The number of pages of a PDF file that the program printed.

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <string>

namespace dbui::testing {

// Counts the page objects ("/Type /Page", not "/Pages"); -1 when the file cannot be read.
inline int PdfPageCount(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![a-zA-Z])"));
    int count = 0;
    for (auto it = page.globalMatch(text); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

}  // namespace dbui::testing
