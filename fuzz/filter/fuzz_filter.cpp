// A dataset filter text from arbitrary bytes: it parses or gives the format error, and a parsed
// filter evaluates against a record whose fields hold text, numbers, dates and nulls.
// Run: build-fuzz/fuzz/fuzz_filter -max_len=4096
#include "platform/db/DataSet.h"
#include "platform/db/Filter.h"

#include <QDate>

#include <cstdint>

using namespace platform::db;

namespace {

// Every field name gives a value: its kind chosen by the name, so the same name always
// gives the same value.
class Record : public TFilterSource {
public:
    QVariant filterValue(const QString &field, TFieldType *type) override
    {
        if (field.isEmpty())
            throw EDatabaseError(QStringLiteral("no field"));
        switch (qHash(field.toCaseFolded()) % 6) {
        case 0: *type = ftString; return QStringLiteral("Ёлка 'x' %_ *");
        case 1: *type = ftInteger; return 42;
        case 2: *type = ftFloat; return -0.5;
        case 3: *type = ftDate; return QDate(2001, 2, 3);
        case 4: *type = ftBoolean; return true;
        default: *type = ftString; return QVariant();
        }
    }
    TDataSet *filterDataSet() override { return nullptr; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TFilterExpr expr;
    try {
        expr = TFilterExpr::parse(text);
    } catch (const EDatabaseError &) {
        return 0;
    }
    Record record;
    for (TFilterOptions options : {0u, unsigned(foCaseInsensitive), unsigned(foNoPartialCompare)}) {
        try {
            const bool first = expr.evaluate(record, options);
            if (expr.evaluate(record, options) != first)
                abort(); // the same record must give the same answer
        } catch (const EDatabaseError &) {
        }
    }
    expr.toString();
    return 0;
}
