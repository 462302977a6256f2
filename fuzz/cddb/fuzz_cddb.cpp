// Feeds arbitrary bytes as a CDDB server's answer to a query and to a read, in reads of the size
// the first byte gives, straight into the client's line handling: every answer ends within its
// caps, and what was read is a match list or a parsed entry.
// Run: build-fuzz/fuzz/fuzz_cddb -max_len=2048
#include "platform/cddb/CddbClient.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace platform {

class CddbAnswerFeed {
public:
    static void answer(CddbClient &c, CddbClient::State state, CddbClient::Expect expect, const QByteArray &bytes,
                       qsizetype chunk)
    {
        ++c.m_run;
        c.m_state = state;
        c.m_expect = expect;
        c.m_inList = false;
        c.m_lineBuffer.clear();
        c.m_listBytes = 0;
        c.m_answerLines = 0;
        c.m_answerBytes = 0;
        c.m_pending.clear();
        c.m_pendingEntry.clear();
        for (qsizetype at = 0; at < bytes.size() && c.isBusy() && c.m_state == state; at += chunk) {
            c.onData(QByteArray::fromRawData(bytes.constData() + at, std::min(chunk, bytes.size() - at)));
            // The line that reached a cap is counted, nothing after it.
            if (c.m_lineBuffer.size() > CddbClient::MaxLineBytes || c.m_answerLines > CddbClient::MaxAnswerLines + 1
                || c.m_answerBytes > CddbClient::MaxAnswerBytes + CddbClient::MaxLineBytes + 1
                || c.m_pending.size() > CddbClient::MaxMatches || c.m_pendingEntry.size() > CddbClient::MaxEntryBytes) {
                fprintf(stderr, "an answer went past its caps\n");
                abort();
            }
        }
        if (c.m_state == CddbClient::State::MatchesOffered && (c.m_matches.isEmpty() || c.m_matches.size() > CddbClient::MaxMatches)) {
            fprintf(stderr, "matches offered: %d\n", int(c.m_matches.size()));
            abort();
        }
    }
    static void run(const QByteArray &bytes, qsizetype chunk)
    {
        static CddbClient c; // made once: each answer starts from a state of its own
        answer(c, CddbClient::State::Querying, CddbClient::Expect::Query, bytes, chunk);
        answer(c, CddbClient::State::Reading, CddbClient::Expect::Read, bytes, chunk);
        if (c.state() == CddbClient::State::EntryRead)
            (void)c.entry().trackTitles.size();
        QCoreApplication::removePostedEvents(&c); // the offers no event loop will deliver
        // What this answer left is freed with it: memory held over to the next input reads as a
        // leak, and libFuzzer runs every such input again to look for one.
        c.m_matches = {};
        c.m_entry = XmcdEntry{};
        c.m_entryBytes = {};
        c.m_lastStatus = {};
        c.m_firstLine = {};
        c.m_lineBuffer = {};
        c.m_pending = {};
        c.m_pendingEntry = {};
    }
};

} // namespace platform

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const qsizetype chunk = qsizetype(data[0]) * 64 + 1;
    platform::CddbAnswerFeed::run(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)), chunk);
    return 0;
}
