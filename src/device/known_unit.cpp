/*
 * Learns which protocols and product ID the unit on a port has by running the converter twice, and
 * remembers the last complete answer. A call for the remembered port text returns the stored
 * profile without starting the converter. Any other call first drops that profile, then runs
 * `protocols` and `info` in turn, and stores the result only once both have been read and checked.
 * No lock guards the stored unit, so calls have to come from one thread.
 */
#include "device/known_unit.h"

#include "device/converter_runner.h"
#include "device/run_outcome.h"
#include "ui/shell.h"

namespace orvenil {

namespace {

// The unit answers queries in the console's code page.
constexpr const char* query_encoding = "cp866";

struct KnownUnit {
    QString port;
    UnitProfile profile;
};

std::optional<KnownUnit>& known_unit() {
    static std::optional<KnownUnit> unit;
    return unit;
}

// One query's standard output, or nothing after logging why there is none.
std::optional<QString> query_output(const QString& port, const char* command, const QString& failure_prefix) {
    const ConverterResult result = run_converter(port, {QString::fromLatin1(command)});
    const RunOutcome outcome = judge_run(result, query_encoding, BlankErrorText::fails);
    // An abandoned run ends without a log line, so the caller gets nothing and no reason.
    if (outcome.abandoned) {
        return std::nullopt;
    }
    if (!outcome.succeeded) {
        log_print(failure_line(
            failure_prefix +
                QStringLiteral("не удалось узнать прибор (pygarmin %1): ").arg(QString::fromLatin1(command)),
            outcome.failure));
        return std::nullopt;
    }
    if (!outcome.retry_note.isEmpty()) {
        log_print(outcome.retry_note);
    }
    return result.output_text(query_encoding);
}

// A protocol "A100" with datatypes "D108" and "D109" gives "A100 (D108, D109)"; without datatypes
// the brackets are left out too.
QString protocol_text(const std::optional<UnitProtocol>& protocol) {
    if (!protocol) {
        return QStringLiteral("нет");
    }
    QStringList datatypes;
    for (const std::string& datatype : protocol->datatypes) {
        datatypes << QString::fromStdString(datatype);
    }
    return QString::fromStdString(protocol->name) +
           (datatypes.isEmpty() ? QString()
                                : QStringLiteral(" (%1)").arg(datatypes.join(QStringLiteral(", "))));
}

} // namespace

std::optional<UnitProfile> unit_on_port(const QString& port, const QString& failure_prefix) {
    if (known_unit() && known_unit()->port == port) {
        return known_unit()->profile;
    }
    // Dropped before the queries, so a failure below cannot leave another port's unit remembered.
    known_unit().reset();

    const std::optional<QString> protocols = query_output(port, "protocols", failure_prefix);
    if (!protocols) {
        return std::nullopt;
    }
    const std::optional<QString> info = query_output(port, "info", failure_prefix);
    if (!info) {
        return std::nullopt;
    }
    UnitProfile profile = read_unit_protocols(protocols->toStdString());
    profile.product_id = read_product_id(info->toStdString());
    // One of the two protocols is enough here; the one that is absent stays empty in the profile
    // and is logged as "нет".
    if (!profile.waypoints && !profile.routes) {
        log_print(failure_prefix +
                  QStringLiteral("pygarmin protocols не назвал ни протокола точек, ни протокола маршрутов"));
        return std::nullopt;
    }
    if (!profile.product_id) {
        log_print(failure_prefix + QStringLiteral("pygarmin info не назвал Product ID прибора"));
        return std::nullopt;
    }
    log_print(QStringLiteral("Прибор на порту «%1»: Product ID %2, точки %3, маршруты %4")
                  .arg(port)
                  .arg(*profile.product_id)
                  .arg(protocol_text(profile.waypoints), protocol_text(profile.routes)));
    // Reached only with a product ID and at least one protocol, so after an early return the next
    // call asks again.
    known_unit() = KnownUnit{port, profile};
    return profile;
}

void forget_known_unit() {
    known_unit().reset();
}

} // namespace orvenil
