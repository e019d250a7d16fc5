// Helper for the killed-writer test: writes entries to a box and reports each write once it returned success.
// With --lock it holds a data folder's lock until it is killed.
#include "platform/Box.h"
#include "platform/DataFolderLock.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--lock") == 0) {
        platform::DataFolderLock lock(QString::fromLocal8Bit(argv[2]));
        const platform::Status locked = lock.acquire();
        std::printf("%s\n", locked ? "locked" : qUtf8Printable(locked.message));
        std::fflush(stdout);
        if (!locked) return 1;
        for (;;)
            ::pause();
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FOLDER BOX COUNT\n", argv[0]);
        return 2;
    }
    platform::BoxStore store(QString::fromLocal8Bit(argv[1]));
    QString error;
    auto box = store.open(QString::fromLocal8Bit(argv[2]), &error);
    if (!box) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    const long count = std::strtol(argv[3], nullptr, 10);
    for (long i = 0; i < count; ++i) {
        const base::Value value = base::Value::map({{u"i"_s, i}, {u"text"_s, u"entry %1"_s.arg(i)}});
        if (!box->put(u"k%1"_s.arg(i), value)) return 1;
        std::printf("%ld\n", i);
        std::fflush(stdout);
    }
    return 0;
}
