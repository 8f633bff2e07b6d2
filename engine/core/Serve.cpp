#include "engine/core/Serve.h"

#include "engine/core/CommandTable.h"
#include "engine/core/RequestLine.h"
#include "shared/core/Trace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace sorvik::engine {

namespace {

// The longest line the app sends is a list of paths to clean or exclude: thousands of paths fit many
// times over. A longer line is not kept; its start is read for the id to answer.
constexpr std::size_t kMaxRequestBytes = std::size_t(16) << 20;
constexpr std::size_t kIdPrefixBytes = 4096;
constexpr std::size_t kChunk = 65536;

struct Job
{
    Json id;
    std::vector<std::string> args;
    std::shared_ptr<std::atomic<bool>> cancelFlag;
    bool longJob = false;
    std::size_t bytes = 0; // what its arguments hold while it waits
};

class Server
{
public:
    explicit Server(const ServeOptions &options)
        : m_options(options)
    { }

    int run();

private:
    void readInput();
    void handleLine(const std::string &text);
    void refuseOverlong(const std::string &start);
    void handleCancel(const Json &target);
    void handleRequest(Json id, std::vector<std::string> args);
    void work();
    struct Reply
    {
        Answer answer;
        std::optional<int> schemaVersion;
        bool badLineFirst = false;
    };
    Reply runJob(Job &job);
    void answer(const Json &id, const Answer &answer, const std::string &command,
                std::optional<int> schemaVersion = std::nullopt);
    void writeLine(const Json &line);
    void writeRaw(std::string text);
    void writeLocked(std::string_view text);
    void finishJob(const Job &job);

    const ServeOptions &m_options;
    std::mutex m_outputMutex;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished; // a request left m_active
    std::deque<Job> m_queue;
    std::size_t m_queuedBytes = 0;
    struct Active
    {
        std::shared_ptr<std::atomic<bool>> cancelFlag;
        bool longJob = false;
    };
    // Requests queued or running, by id, so a cancel line can reach them.
    std::unordered_map<std::uint64_t, Active> m_active;
    bool m_longJobRunning = false;
    bool m_inputEnded = false;
};

std::optional<std::uint64_t> unsignedId(const Json &value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>();
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    return std::nullopt;
}

void sleepUnlessCancelled(std::chrono::milliseconds total, const std::atomic<bool> &cancelled)
{
    const auto until = std::chrono::steady_clock::now() + total;
    while (!cancelled.load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int Server::run()
{
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < std::max<std::size_t>(1, m_options.workers); ++i)
        workers.emplace_back([this] { work(); });
    readInput();
    {
        std::lock_guard lock(m_mutex);
        m_inputEnded = true;
        // A long job would keep the engine busy for nobody, so it stops at once.
        for (auto &entry : m_active) {
            if (entry.second.longJob)
                entry.second.cancelFlag->store(true);
        }
    }
    m_wake.notify_all();
    {
        // Short requests already read (a request piped in, say) have a short while to end on their own
        // and are answered by their own outcome; whatever still runs then is cancelled, so the engine
        // always ends after its input, however long a request would have taken.
        std::unique_lock lock(m_mutex);
        m_finished.wait_for(lock, m_options.endOfInputGrace, [&] { return m_active.empty(); });
        for (auto &entry : m_active)
            entry.second.cancelFlag->store(true);
    }
    for (auto &worker : workers)
        worker.join();
    return 0;
}

void Server::readInput()
{
    std::vector<char> buffer(kChunk);
    std::string pending;
    bool discarding = false;
    for (;;) {
        const ssize_t n = ::read(m_options.inputFd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        const char *data = buffer.data();
        std::size_t size = static_cast<std::size_t>(n);
        while (size > 0) {
            const void *hit = std::memchr(data, '\n', size);
            const std::size_t take = hit ? static_cast<std::size_t>(static_cast<const char *>(hit) - data) : size;
            if (!discarding)
                pending.append(data, std::min(take, kMaxRequestBytes + 1 - pending.size()));
            if (!discarding && pending.size() > kMaxRequestBytes) {
                refuseOverlong(pending);
                pending = std::string();
                discarding = true;
            }
            if (!hit)
                break;
            if (!discarding)
                handleLine(pending);
            pending.clear();
            discarding = false;
            data += take + 1;
            size -= take + 1;
        }
    }
    if (!pending.empty() && !discarding)
        handleLine(pending);
}

void Server::handleLine(const std::string &text)
{
    RequestLine line = RequestLine::parse(text);
    if (!line.id || line.id->is_null()) {
        std::cerr << "serve: a request line has no id that is a plain value; ignored\n";
        return;
    }
    if (!line.complete) {
        answer(*line.id, Answer::failed("bad_request", "The request line is not one JSON object within the limits.", 2),
               "");
        return;
    }
    if (line.cancel && unsignedId(*line.id)) {
        handleCancel(*line.cancel);
        return;
    }
    if (!unsignedId(*line.id) || !line.args) {
        answer(*line.id, Answer::failed("bad_request", "The request line needs an unsigned id and args as strings.", 2),
               "");
        return;
    }
    handleRequest(*line.id, std::move(*line.args));
}

void Server::refuseOverlong(const std::string &start)
{
    std::cerr << "serve: a request line is too long; dropped\n";
    const RequestLine line = RequestLine::parse(std::string_view(start).substr(0, kIdPrefixBytes));
    if (line.id)
        answer(*line.id, Answer::failed("bad_request", "The request line is too long.", 2), "");
}

void Server::handleCancel(const Json &target)
{
    if (m_options.faults.has("ignore-cancel"))
        return;
    const auto targetId = unsignedId(target);
    if (!targetId)
        return;
    std::lock_guard lock(m_mutex);
    if (auto it = m_active.find(*targetId); it != m_active.end())
        it->second.cancelFlag->store(true);
}

void Server::handleRequest(Json id, std::vector<std::string> args)
{
    const std::string command = args.empty() ? std::string() : args.front();
    if (auto signal = m_options.faults.value("crash", command)) {
        std::cout.flush();
        std::raise(std::atoi(signal->c_str()));
    }
    Job job { std::move(id), std::move(args), std::make_shared<std::atomic<bool>>(false), false };
    const CommandSpec *entry = findCommand(command);
    const std::vector<std::string> rest(job.args.begin() + (job.args.empty() ? 0 : 1), job.args.end());
    job.longJob = entry && isLongJob(*entry, rest);
    for (const auto &arg : job.args)
        job.bytes += arg.size() + sizeof arg;
    {
        std::unique_lock lock(m_mutex);
        // The id names the running request until its final line; taking it over would leave that
        // request (a deletion, say) out of reach of its cancel.
        if (m_active.count(*unsignedId(job.id))) {
            lock.unlock();
            answer(job.id, Answer::failed("bad_request", "A request with this id has not finished yet.", 2), command);
            return;
        }
        if (m_queue.size() >= m_options.maxWaiting ||
            (!m_queue.empty() && m_queuedBytes + job.bytes > m_options.maxWaitingBytes)) {
            lock.unlock();
            answer(job.id, Answer::failed("busy", "Too many requests are waiting; try again when some have finished."),
                   command);
            return;
        }
        if (job.longJob && m_longJobRunning) {
            lock.unlock();
            answer(job.id, Answer::failed("busy", "Another long job is running; try again when it has finished."),
                   command);
            return;
        }
        if (job.longJob)
            m_longJobRunning = true;
        m_active[*unsignedId(job.id)] = { job.cancelFlag, job.longJob };
        m_queuedBytes += job.bytes;
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Server::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return !m_queue.empty() || m_inputEnded; });
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedBytes -= job.bytes;
        }
        const std::string command = job.args.empty() ? std::string() : job.args.front();
        if (Trace::enabled())
            Trace::mark("engine started " + job.id.dump() + " " + command);
        const Reply reply = runJob(job);
        // Free the long-job slot before answering: a caller that sees the answer may start the next job.
        finishJob(job);
        if (reply.badLineFirst)
            writeRaw("this line is not JSON {\n");
        answer(job.id, reply.answer, command, reply.schemaVersion);
        if (Trace::enabled())
            Trace::mark("engine answered " + job.id.dump() + " " + command);
    }
}

Server::Reply Server::runJob(Job &job)
{
    const std::string command = job.args.empty() ? std::string() : job.args.front();
    if (job.cancelFlag->load())
        return { Answer::cancelled() };
    CommandContext ctx;
    ctx.args.assign(job.args.begin() + (job.args.empty() ? 0 : 1), job.args.end());
    ctx.environment = m_options.environment;
    ctx.cancelFlag = job.cancelFlag.get();
    ctx.fromApp = true;
    if (std::find(ctx.args.begin(), ctx.args.end(), "--progress") != ctx.args.end()) {
        ctx.progressSink = [this, id = job.id](const Json &progress) {
            Json line = progress;
            line["id"] = id;
            writeLine(line);
        };
    }

    if (auto delay = m_options.faults.value("delay", command)) {
        sleepUnlessCancelled(std::chrono::milliseconds(std::atoll(delay->c_str())), *job.cancelFlag);
        if (job.cancelFlag->load())
            return { Answer::cancelled() };
    }
    Reply reply { runCommand(ctx, command) };
    reply.badLineFirst = m_options.faults.has("bad-line", command);
    if (auto value = m_options.faults.value("schema", command))
        reply.schemaVersion = std::atoi(value->c_str());
    return reply;
}

void Server::finishJob(const Job &job)
{
    {
        std::lock_guard lock(m_mutex);
        if (job.longJob)
            m_longJobRunning = false;
        if (auto key = unsignedId(job.id)) {
            if (auto it = m_active.find(*key); it != m_active.end() && it->second.cancelFlag == job.cancelFlag)
                m_active.erase(it);
        }
    }
    m_finished.notify_all();
}

void Server::answer(const Json &id, const Answer &result, const std::string &command, std::optional<int> schemaVersion)
{
    Json line = finalLineKeys(result, command, id);
    if (schemaVersion)
        line["schema_version"] = *schemaVersion;
    if (result.streamed.empty()) {
        writeLine(line);
        return;
    }
    // A long answer goes out as it is written, under the lock from its first byte to its line feed.
    std::lock_guard lock(m_outputMutex);
    JsonWriter writer([this](std::string_view text) { writeLocked(text); });
    try {
        writeFinalLine(writer, line, result);
        writer.flush();
    } catch (const std::exception &e) {
        // The line cannot be taken back; it ends unfinished, which the app takes as a broken answer to
        // this id, and the channel stays in step.
        writer.flush();
        std::cerr << "serve: an answer could not be written whole: " << e.what() << '\n';
    }
    writeLocked("\n");
}

void Server::writeLine(const Json &line)
{
    writeRaw(line.dump(-1, ' ', false, Json::error_handler_t::replace) + '\n');
}

// One write per line under the lock, so lines of concurrent requests never interleave.
void Server::writeRaw(std::string text)
{
    std::lock_guard lock(m_outputMutex);
    writeLocked(text);
}

void Server::writeLocked(std::string_view text)
{
    const char *data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(m_options.outputFd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return; // the app has gone; the end of input follows
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

} // namespace

int runServe(const ServeOptions &options)
{
    Server server(options);
    return server.run();
}

} // namespace sorvik::engine
