#pragma once
// A navigator stand-in for KivoShell: counts pops and answers canPop() with `pages`.

#include <QObject>

namespace kivo::test {

class FakeNavigator : public QObject {
    Q_OBJECT
public:
    bool pages = false;
    int pops = 0;
    Q_INVOKABLE bool canPop() const { return pages; }
    Q_INVOKABLE void pop() { ++pops; }
};

}  // namespace kivo::test
