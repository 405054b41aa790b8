#pragma once
// What the start-up tests share: every window the start made goes between tests.
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

inline void deleteProgramWindows()
{
    QList<QPointer<QWidget>> doomed;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            doomed.append(w);
    for (const auto& w : doomed)
        delete w.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
