#pragma once
// Runs a test's body on a modal dialog once it is shown: the dialog's exec()
// runs a loop of its own, from which the body answers the dialog.
#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>

namespace tqc::testing {

template <class Dialog>
void OnModal(std::function<void(Dialog&)> body)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (QTest::qWaitForWindowExposed(dialog))
                body(*dialog);
        }
    });
    timer->start();
}

}  // namespace tqc::testing
