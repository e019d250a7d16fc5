// Parse throughput on a generated script of about 5 MB.

#include "script/parser/Ast.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

// One block of typical application script, with names made unique per copy.
QString block(int i) {
    return QStringLiteral(R"(
/// A page model number %1.
class Model%1 extends Base with Mixin implements Comparable<Model%1> {
  Model%1(this.id, {required this.name, this.tags = const []}) : assert(id >= 0);
  final int id;
  final String name;
  final List<String> tags;
  static int count = 0;

  int get size => tags.length + name.length * 2;

  @override
  int compareTo(Model%1 other) => id.compareTo(other.id);

  Map<String, dynamic> toJson() => {'id': id, 'name': name, 'tags': [for (final t in tags) t.toUpperCase()]};
}

var counter%1 = 0;
final labels%1 = <String, int>{'a': 1, 'b': 2, if (counter%1 > 0) 'c': 3};

void onTap%1(dynamic event) {
  counter%1 += 1;
  var total = 0;
  for (var i = 0; i < 10; i++) {
    if (i % 2 == 0 && total < 100 || i == 7) {
      total = total + i * 3 - (i ~/ 2);
    } else {
      continue;
    }
  }
  switch (event['type']) {
    case 'click':
      cpe12.text = 'clicked ${counter%1} times, total $total';
      break;
    case 'long':
    default:
      print("\u4f60\u597d \$ \n");
  }
  final list = [1, 2.5, 'x', null, true, ...extra];
  list.forEach((e) => print(e));
  var result = event?.data ?? fallback(counter%1, name: 'x');
  while (result != null && result.length > 0) {
    result = result.substring(1);
  }
}
)")
        .arg(i);
}

QString script(qsizetype bytes) {
    QString out;
    for (int i = 0; out.size() < bytes; ++i)
        out += block(i);
    return out;
}

void parseScript(benchmark::State& state) {
    const QString source = script(5 * 1024 * 1024);
    const auto fileBytes = source.toUtf8().size();
    std::size_t errors = 0;
    for (auto _ : state) {
        auto unit = dart::parse(source);
        errors = unit->errorCount();
        benchmark::DoNotOptimize(unit->root());
    }
    // throughput in bytes of the script as a UTF-8 file
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fileBytes);
    state.counters["errors"] = static_cast<double>(errors);
}

} // namespace

BENCHMARK(parseScript)->Unit(benchmark::kMillisecond)->MinTime(2);

int main(int argc, char** argv) {
    // Keep freed memory in the process: the figure is the parser's, not the cost of the kernel handing out
    // fresh pages, which on some virtual machines dominates a cold parse of a large script.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
