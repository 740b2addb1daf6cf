// kill -9 at random moments of a send to three recipients. Whenever the
// sender dies after its submission was spooled, the next process to open the
// workstation (here any mapiemu command) completes it: every recipient holds
// exactly one copy, and the Outbox none. A sender that dies before keeps
// its message unsent in the Outbox and nobody gets it. Nothing is left in a
// temporary folder once a later delivery went through.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/workstation.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

size_t filesIn(const fs::path& directory) {
    size_t count = 0;
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end; entry.increment(error)) ++count;
    return count;
}

size_t messagesIn(const fs::path& maildir) { return filesIn(maildir / "new") + filesIn(maildir / "cur"); }

// Every file in a folder named tmp below the directory.
size_t temporaryFilesBelow(const fs::path& directory) {
    size_t count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        std::string folder = entry->path().parent_path().filename().string();
        if (folder == "tmp" && entry->is_regular_file()) ++count;
    }
    return count;
}

// A sender in a process of its own, its standard output in a pipe.
class Sender {
public:
    Sender(const std::vector<std::string>& argv, const fs::path& root) {
        std::vector<char*> args;
        for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
        args.push_back(nullptr);
        std::string rootVariable = "MAPIEMU_ROOT=" + root.string();
        std::vector<char*> environment{const_cast<char*>(rootVariable.c_str()), nullptr};
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            int nothing = ::open("/dev/null", O_RDWR);
            ::dup2(nothing, 0);
            ::dup2(out[1], 1);
            ::dup2(nothing, 2);
            ::close(out[0]);
            ::close(out[1]);
            ::execve(args[0], args.data(), environment.data());
            ::_exit(127);
        }
        ::close(out[1]);
        out_ = out[0];
    }
    ~Sender() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            finish();
        }
        if (out_ >= 0) ::close(out_);
    }

    // Reads until the output holds `text` or ends.
    bool waitFor(const std::string& text) {
        char buffer[256];
        while (printed_.find(text) == std::string::npos) {
            ssize_t count = ::read(out_, buffer, sizeof buffer);
            if (count <= 0) return false;
            printed_.append(buffer, static_cast<size_t>(count));
        }
        return true;
    }
    bool hasExited() {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }
    // Kills it; true when it was still running.
    bool kill() {
        if (pid_ < 0) return false;
        ::kill(pid_, SIGKILL);
        bool killed = finish();
        waitFor("\n\n");  // the rest of what it printed
        return killed;
    }
    const std::string& printed() const { return printed_; }

private:
    bool finish() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status);
    }

    pid_t pid_ = -1;
    int out_ = -1;
    std::string printed_;
};

class SendKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const std::vector<std::string>& mailbox :
             {std::vector<std::string>{"alice", "Alice Archer"}, {"bob", "Bob Baker"}, {"carol", "Carol Cooper"},
              {"dave", "Dave Dunn"}})
            testsupport::mapiemu(workstation_.root(), {"mailbox", "add", "EX1", mailbox[0], mailbox[1]});
        testsupport::mapiemu(workstation_.root(), {"profile", "add", "Alice", "--exchange", "EX1", "alice"});
        // Big enough that writing the copies takes a while to land in.
        std::string report(256 << 10, '\0');
        for (size_t i = 0; i < report.size(); ++i) report[i] = static_cast<char>(i * 7919 % 251);
        testsupport::writeFile(workstation_.driveC("out/report.bin"), report);
    }

    fs::path mailbox(const std::string& alias, const std::string& folder = "") const {
        fs::path directory = workstation_.root() / "exchange" / "EX1" / alias;
        return folder.empty() ? directory : directory / folder;
    }
    fs::path spool() const { return workstation_.root() / "exchange" / "EX1" / ".spool"; }

    bool isSpooled() const {
        std::error_code error;
        for (fs::directory_iterator entry(spool(), error), end; !error && entry != end; entry.increment(error))
            if (entry->path().extension() == ".eml") return true;
        return false;
    }

    std::vector<std::string> sendMail(int number) const {
        return {PELMORA_SEND_MAIL, "Alice", "Bob Baker;Carol Cooper;Dave Dunn", "Report " + std::to_string(number),
                "The report is attached.", "C:\\out\\report.bin"};
    }

    testsupport::FreshWorkstation workstation_;
};

TEST_F(SendKillTest, EveryRecipientHoldsExactlyOneCopyWhereverTheSenderDies) {
    // How long a send takes from its spool entry to its end, to kill within.
    Clock::duration deliveryTime{};
    {
        Sender sender(sendMail(0), workstation_.root());
        ASSERT_TRUE(sender.waitFor("sending\n"));
        while (!isSpooled() && !sender.hasExited()) std::this_thread::sleep_for(std::chrono::microseconds(20));
        Clock::time_point spooled = Clock::now();
        ASSERT_TRUE(sender.waitFor("sent\n")) << sender.printed();
        deliveryTime = Clock::now() - spooled;
    }
    std::random_device seed;
    unsigned seedValue = seed();
    std::mt19937 random(seedValue);
    std::uniform_int_distribution<long long> delay(
        0, std::chrono::duration_cast<std::chrono::microseconds>(deliveryTime).count() * 11 / 10);
    std::bernoulli_distribution beforeSpooling(0.15);

    const int kKillsAfterSpooling = 50;
    int killsAfterSpooling = 0, killsBefore = 0, runs = 1, leftoversSeen = 0;
    size_t unsent = 0, deliveredBefore = 1;
    while (killsAfterSpooling < kKillsAfterSpooling && runs < 3 * kKillsAfterSpooling) {
        Sender sender(sendMail(runs++), workstation_.root());
        ASSERT_TRUE(sender.waitFor("sending\n")) << sender.printed();
        bool early = beforeSpooling(random);
        bool spooled = false;
        if (!early)
            while (!(spooled = isSpooled()) && !sender.hasExited())
                std::this_thread::sleep_for(std::chrono::microseconds(20));
        std::this_thread::sleep_for(std::chrono::microseconds(early ? delay(random) / 10 : delay(random)));
        bool killed = sender.kill();
        bool finished = sender.printed().find("sent\n") != std::string::npos;
        if (killed && !finished) ++(spooled ? killsAfterSpooling : killsBefore);
        leftoversSeen += static_cast<int>(temporaryFilesBelow(workstation_.root() / "exchange"));

        testsupport::ProcessResult listed =
            testsupport::runProcess({PELMORA_MAPIEMU, "list", "EX1", "bob"}, workstation_.root());
        ASSERT_EQ(listed.status, 0) << listed.err;
        // The session deletes its message after the submission. A run either
        // reached everyone once, or nobody and its message is in the Outbox,
        // or it died before its message was saved at all.
        size_t delivered = messagesIn(mailbox("bob"));
        size_t waiting = messagesIn(mailbox("alice", ".Outbox"));
        SCOPED_TRACE("run " + std::to_string(runs) + " (seed " + std::to_string(seedValue) + ")");
        for (const char* recipient : {"carol", "dave"})
            ASSERT_EQ(messagesIn(mailbox(recipient)), delivered) << recipient;
        ASSERT_EQ(messagesIn(mailbox("alice", ".Sent Items")), 0u);
        if (spooled || finished) {
            ASSERT_EQ(delivered, deliveredBefore + 1) << "a spooled submission reaches everyone";
        }
        ASSERT_LE(delivered, deliveredBefore + 1);
        if (delivered > deliveredBefore) {
            ASSERT_EQ(waiting, unsent) << "a delivered message is not left in the Outbox";
        } else {
            ASSERT_LE(waiting, unsent + 1);
        }
        deliveredBefore = delivered;
        unsent = waiting;
        ASSERT_FALSE(isSpooled());
    }
    EXPECT_EQ(killsAfterSpooling, kKillsAfterSpooling);

    // The next delivery into each folder clears what the dead left there.
    testsupport::ProcessResult last = testsupport::runProcess(sendMail(runs), workstation_.root());
    ASSERT_EQ(last.status, 0) << last.out;
    EXPECT_EQ(temporaryFilesBelow(workstation_.root() / "exchange"), 0u);
    std::cout << "sends " << runs + 1 << ", killed after spooling " << killsAfterSpooling << ", killed before "
              << killsBefore << ", left unsent " << unsent << ", temporary files seen after kills " << leftoversSeen
              << ", delivery " << std::chrono::duration_cast<std::chrono::milliseconds>(deliveryTime).count()
              << " ms, seed " << seedValue << "\n";
}

}  // namespace
