#pragma once
// Where a test's own source file lies, for fixtures kept beside it.
#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

// The absolute form of a __FILE__ name. Built through ccache with a base folder, the name is
// relative to the build folder, the parent of the test executables' folder.
inline QFileInfo sourceFile(const char* file)
{
    QFileInfo info(QString::fromUtf8(file));
    if (info.isRelative())
        info = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../") + info.filePath());
    return info;
}
