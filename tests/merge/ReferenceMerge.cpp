// The master list merge as a forward search: the master list is copied line by
// line into the merge output; a key that lies behind the current place, or is
// missing, makes everything written so far the new input "__temp.txt" and the
// search starts again from its beginning.
#include "ReferenceMerge.h"

#include "merge/ByteOrderMark.h"
#include "merge/MergeFiles.h"
#include "merge/Messages.h"
#include "merge/QuantityText.h"
#include "platform/core/codepage.h"
#include "platform/core/files.h"

#include <algorithm>
#include <vector>

namespace {

using namespace merge;

constexpr unsigned char CR = 13;
constexpr unsigned char LF = 10;

struct Stop {}; // the merge stops after its message has been shown

class PassMerge {
public:
    PassMerge(char separator, const MergePaths& paths, const MergeMode& mode,
              const TStringList& keys, const TStringList& quantities, IMergeHost& host)
        : sep_(static_cast<unsigned char>(separator)), paths_(paths), mode_(mode),
          keys_(keys), quantities_(quantities), host_(host)
    {
    }

    MergeOutcome Run()
    {
        const bool inOk = in_.Open(paths_.master);
        if (!inOk) host_.Message(MasterOpenFailed(paths_.master));
        const bool outOk = out_.Create(paths_.output);
        if (!outOk) host_.Message(OutputCreateFailed(paths_.output));
        const bool sideOk = side_.Create(paths_.side);
        if (!sideOk) host_.Message(FileCreateFailed(paths_.side));
        if (!inOk || !outOk || !sideOk) return Abort();
        try {
            ReadFirst();
            for (int u = 0; u < keys_.Count(); ++u)
                SearchKey(u);
            while (have_ == 1) {
                out_.Put(static_cast<char>(byte_));
                Read();
            }
            CheckOutput();
            if (!out_.Close()) Fail(WriteFailed(paths_.output));
            in_.Close();
            if (!side_.Close()) Fail(WriteFailed(paths_.side));
        } catch (const Stop&) {
            return Abort();
        }
        return MergeOutcome::Completed;
    }

private:
    MergeOutcome Abort()
    {
        in_.Close();
        out_.Close();
        side_.Close();
        host_.CloseMainWindow();
        return MergeOutcome::Failed;
    }

    [[noreturn]] void Fail(const String& message)
    {
        host_.Message(message);
        throw Stop{};
    }

    // The first byte of an input (the master list, or "__temp.txt" after a rewind).
    void ReadFirst()
    {
        firstLine_ = true;
        Read();
    }

    void Read()
    {
        have_ = in_.Next(byte_);
        if (have_ < 0) Fail(ReadFailed(in_.Path()));
    }

    void CheckOutput()
    {
        if (out_.Failed()) Fail(WriteFailed(paths_.output));
        if (side_.Failed()) Fail(WriteFailed(paths_.side));
    }

    void SearchKey(int u)
    {
        const AnsiString key = ToAnsi(keys_[u]);
        for (;;) {
            if (have_ != 1) {
                if (EndOfInput(u)) return;
            } else if (LineStep(u, key)) {
                return;
            }
        }
    }

    // True when the search for key u ends here (the key is missing).
    bool EndOfInput(int u)
    {
        ++eofCount_;
        if (eofCount_ >= 2) {
            side_.Write(MissingKeyLine(keys_[u], static_cast<char>(sep_), quantities_[u]));
            CheckOutput();
        }
        Rewind();
        if (eofCount_ >= 2) {
            eofCount_ = 0;
            return true;
        }
        return false;
    }

    void Rewind()
    {
        if (!out_.Close()) Fail(WriteFailed(paths_.output));
        in_.Close();
        if (plat::NameTaken(paths_.rewind)) plat::DeleteFile(paths_.rewind);
        if (!plat::MoveFile(paths_.output, paths_.rewind))
            Fail(RenameFailed(paths_.output, paths_.rewind));
        if (!in_.Open(paths_.rewind)) Fail(ReadFailed(paths_.rewind));
        if (!out_.Create(paths_.output)) Fail(OutputCreateFailed(paths_.output));
        ReadFirst();
    }

    // Reads one line and writes it; true when its key is key u.
    bool LineStep(int u, const AnsiString& key)
    {
        field_.clear();
        while (have_ == 1 && byte_ != sep_ && byte_ != CR && byte_ != LF) {
            field_.push_back(static_cast<char>(byte_));
            Read();
        }
        out_.Write(field_);
        bool matched = false;
        // A byte order mark at the start of the input is not part of the first key.
        const std::size_t keyStart = firstLine_ ? ByteOrderMarkBefore(field_, field_.size()) : 0;
        firstLine_ = false;
        if (have_ == 1 && byte_ == sep_) {
            matched = KeyMatches(std::string_view(field_).substr(keyStart), key);
            Read();
            rest_.clear();
            while (have_ == 1 && byte_ != CR && byte_ != LF) {
                rest_.push_back(static_cast<char>(byte_));
                Read();
            }
            const std::size_t end = QuantityEnd();
            quantity_.assign(rest_, 0, end);
            out_.Put(static_cast<char>(sep_));
            if (matched) {
                WriteNewQuantity(u);
                eofCount_ = 0;
            } else {
                out_.Write(quantity_);
            }
            out_.Write(rest_.substr(end));
        }
        if (have_ == 1) {
            const unsigned char end = byte_;
            out_.Put(static_cast<char>(end));
            Read();
            if (end == CR && have_ == 1 && byte_ == LF) {
                out_.Put(static_cast<char>(byte_));
                Read();
            }
        }
        CheckOutput();
        return matched;
    }

    // With quoting, a bare master key stands for the device key in quotes.
    bool KeyMatches(std::string_view master, const AnsiString& key) const
    {
        if (master == key) return true;
        const bool quoted = master.size() >= 2 && master.front() == '"' && master.back() == '"';
        return mode_.Anfuehrzeichen && !master.empty() && !quoted &&
               key.size() == master.size() + 2 && key.front() == '"' && key.back() == '"' &&
               std::string_view(key).substr(1, master.size()) == master;
    }

    // The quantity field of the rest of the line: up to the first separator that no
    // open quote of a field in quotes covers; a quote never closed covers nothing.
    // With the quote as the separator, no field is in quotes.
    std::size_t QuantityEnd() const
    {
        std::size_t at = 0;
        if (sep_ != '"' && !rest_.empty() && rest_[0] == '"') {
            bool open = true;
            std::size_t i = 1;
            while (i < rest_.size() && open) {
                if (rest_[i] == '"' && i + 1 < rest_.size() && rest_[i + 1] == '"')
                    i += 2;
                else if (rest_[i] == '"')
                    open = false;
                else
                    ++i;
            }
            if (!open) at = i;
        }
        return std::min(rest_.find(static_cast<char>(sep_), at), rest_.size());
    }

    void WriteNewQuantity(int u)
    {
        const NewQuantity q =
            NewQuantityText(mode_.Modus, mode_.Anfuehrzeichen, static_cast<char>(sep_),
                            quantities_[u], quantity_);
        const char sep = static_cast<char>(sep_);
        if (q.deviceBad) side_.Write(BadQuantityLine(keys_[u], sep));
        if (q.masterBad) side_.Write(BadQuantityLine(keys_[u], sep));
        out_.Write(q.text);
    }

    const unsigned char sep_;
    const MergePaths& paths_;
    const MergeMode mode_;
    const TStringList& keys_;
    const TStringList& quantities_;
    IMergeHost& host_;

    InputFile in_;
    OutputFile out_;
    OutputFile side_;
    unsigned char byte_ = 0;
    int have_ = 0;
    int eofCount_ = 0;
    bool firstLine_ = true; // the next line step reads the first line of the input
    AnsiString field_;
    AnsiString quantity_;
    AnsiString rest_; // the line after its first separator
};

} // namespace

merge::MergeOutcome ReferenceMerge(char separator, const merge::MergePaths& paths,
                                   const merge::MergeMode& mode,
                                   const TStringList& Schluessel_Liste,
                                   const TStringList& Mengen_Liste, IMergeHost& host)
{
    if (Schluessel_Liste.Count() == 0) return merge::MergeOutcome::NothingToMerge;
    PassMerge pass(separator, paths, mode, Schluessel_Liste, Mengen_Liste, host);
    return pass.Run();
}
