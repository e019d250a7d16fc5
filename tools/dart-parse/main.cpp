// Parses Dart files and reports their syntax errors; --tree prints the recovered tree.

#include "script/parser/Ast.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>

#include <cstdio>
#include <vector>

namespace {

// A walk with a list of its own: chains make trees as deep as they are long.
void printTree(QTextStream& out, const dart::Node* root) {
    // One line still to print; role is the node's place in its parent and stays empty for the
    // root, which then gets no prefix.
    struct Item {
        const dart::Node* node;
        int depth;
        QLatin1StringView role;
    };
    std::vector<Item> todo{{root, 0, {}}};
    while (!todo.empty()) {
        // Taken by value, since pop_back destroys the item and the later push_back calls may move
        // the list's storage.
        const auto [node, depth, role] = todo.back();
        todo.pop_back();
        out << QString(depth * 2, u' ');
        if (!role.isEmpty()) out << role << QStringLiteral(": ");
        out << node->kindName() << QStringLiteral(" [") << node->begin << QStringLiteral(", ") << node->end
            << QStringLiteral(")");
        if (node->op != dart::Tok::None) out << QStringLiteral(" ") << dart::tokenText(node->op);
        if (node->kind == dart::Kind::SimpleIdentifier) out << QStringLiteral(" ") << node->name();
        out << QStringLiteral("\n");
        // Children go on last to first, so the first is popped next and lines come out parent
        // first, in child order. Counting from childCount down to 1 keeps the unsigned index from
        // wrapping when there are no children.
        for (std::uint32_t i = node->childCount; i > 0; --i)
            todo.push_back({node->childSlots[i - 1].node, depth + 1, dart::roleName(node->childSlots[i - 1].role)});
    }
}

} // namespace

// Exits with 2 when no file is given, 1 when any file is unreadable or has errors, otherwise 0.
int main(int argc, char** argv) {
    bool tree = false;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        QString arg = QString::fromLocal8Bit(argv[i]);
        // The flag may stand anywhere and holds for every file, even those named before it.
        if (arg == QLatin1StringView("--tree"))
            tree = true;
        else
            files << arg;
    }
    QTextStream out(stdout);
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: dart-parse [--tree] FILE...\n");
        return 2;
    }
    bool clean = true;
    for (const QString& path : files) {
        QFile file(path);
        // An unreadable file fails the run but does not stop the files after it.
        if (!file.open(QIODevice::ReadOnly)) {
            out << path << QStringLiteral(": cannot read: ") << file.errorString() << QStringLiteral("\n");
            clean = false;
            continue;
        }
        auto unit = dart::parse(QString::fromUtf8(file.readAll()));
        out << path << QStringLiteral(": ") << unit->errorCount() << QStringLiteral(" errors");
        if (!unit->errors().empty()) {
            const auto& first = unit->errors().front();
            auto at = unit->lineColumn(first.offset);
            out << QStringLiteral(", first at ") << at.line << QStringLiteral(":") << at.column << QStringLiteral(": ")
                << first.message;
            clean = false;
        }
        out << QStringLiteral("\n");
        // Printed for files with errors too.
        if (tree) printTree(out, unit->root());
    }
    out.flush();
    return clean ? 0 : 1;
}
