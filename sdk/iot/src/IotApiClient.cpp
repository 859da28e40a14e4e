// The IoT API client: each request is answered on one of the client's worker threads by exactly one of
// its two callbacks. Requests to the device cloud are spread over a few transfer threads; the in-process
// responder answers on one thread, in the order sent.
#include "iotapiclient.h"

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "IotJson.h"
#include "IotShared.h"
#include "WorkerThread.h"
#include "iot_sim.h"

namespace iotlib {

namespace {

// Code of each exception built in this client; a code sent by the cloud goes into IotResponse
// instead.
constexpr int kCodeTransport = -1;
constexpr size_t kTransferThreads = 4;

std::atomic<int> g_creations{0};

// Holds its own copy of the request and callbacks, so the caller's objects may go as soon as send
// returns. The responder is picked at send time and later decides who answers.
struct Job {
    IotRequest request;
    IotFailureCallback onFailure;
    IotResponseCallback onResponse;
    ResponderSnapshot responder;
};

IotException exceptionOf(const std::string& message) { return IotException{kCodeTransport, message}; }

// One request over the HTTP bridge; true with *response, or false with *exception.
bool sendToCloud(const IotRequest& request, const std::atomic<bool>& cancel, IotResponse* response,
                 IotException* exception) {
    const IotEndpoint where = endpoint();
    if (where.deviceCloudUrl.empty()) {
        *exception = exceptionOf("no device cloud configured");
        return false;
    }
    QJsonObject params;
    if (!request.params.empty() && !parseObject(request.params, &params)) {
        *exception = exceptionOf("params is not a JSON object");
        return false;
    }
    const QJsonObject body{{"apiVersion", QString::fromStdString(request.apiVersion)},
                           {"params", params},
                           {"clientValue", QString::fromStdString(request.clientValue)}};
    std::string path = "/iot/api";
    // Puts a slash between prefix and path where the path has none: "device/list" and
    // "/device/list" both become "/iot/api/device/list".
    if (request.path.empty() || request.path.front() != '/') path += '/';
    path += request.path;
    const HttpReply reply =
        postJson(joinUrl(where.deviceCloudUrl, path), compactText(body), where.caFile, &cancel);
    if (!reply.completed) {
        *exception = exceptionOf(reply.error);
        return false;
    }
    QJsonObject envelope;
    // The envelope alone decides here: a whole-number code, 200 or not, makes this a response for
    // onResponse, and the HTTP status only appears in the error text.
    if (!parseObject(reply.body, &envelope) || !wholeInt(envelope.value("code"), &response->code)) {
        *exception = exceptionOf("invalid reply (HTTP " + std::to_string(reply.status) + ")");
        return false;
    }
    response->message = text(envelope, "message");
    // A missing "data" member gives empty text, whereas a JSON null gives the text "null".
    response->data = compactText(envelope.value("data"));
    return true;
}

// A responder that throws is turned into an ordinary failure, so the sender still gets its
// onFailure call.
bool answerFromResponder(const Job& job, IotResponse* response, IotException* exception) {
    try {
        if (job.responder.responder(job.request, response, exception)) return true;
    } catch (const std::exception& e) {
        *exception = exceptionOf(std::string("responder failed: ") + e.what());
    } catch (...) {
        *exception = exceptionOf("responder failed");
    }
    return false;
}

class IotApiClient : public IIotApiClient {
public:
    IotApiClient() : m_worker(WorkerThread::create()) {
        for (size_t i = 0; i < kTransferThreads; ++i) m_transfers.push_back(WorkerThread::create());
    }
    ~IotApiClient() override {
        // A request that finds its worker stopping is dropped, and neither of its callbacks runs.
        m_worker->stop();
        for (auto& worker : m_transfers) worker->stop();
    }

    std::string getClientValue() override { return session().token; }

    void send(const IotRequest& request, IotFailureCallback onFailure,
              IotResponseCallback onResponse) override {
        auto job = std::make_shared<Job>();
        job->request = request;
        job->onFailure = std::move(onFailure);
        job->onResponse = std::move(onResponse);
        job->responder = responder();
        // Cloud requests take the transfer threads in turn (0, 1, 2, 3, 0, ...), so their answers
        // may arrive in another order than they were sent.
        const std::shared_ptr<WorkerThread>& chosen =
            job->responder.responder ? m_worker : m_transfers[m_next++ % m_transfers.size()];
        // The task is queued in the worker itself, so a shared pointer here would make the worker
        // keep itself alive. Once the worker is gone, lock() gives null and the job is skipped.
        std::weak_ptr<WorkerThread> weakWorker = chosen;
        chosen->post([weakWorker, job] {
            if (auto worker = weakWorker.lock()) answer(*worker, *job);
        });
    }

private:
    // Static, and given all it needs as arguments, so a running job does not reach into the client
    // object.
    static void answer(WorkerThread& worker, const Job& job) {
        IotResponse response;
        IotException exception;
        bool ok = false;
        if (job.responder.responder) {
            if (!worker.pause(job.responder.delayMs)) return;  // stopping
            ok = answerFromResponder(job, &response, &exception);
        } else {
            ok = sendToCloud(job.request, worker.stopFlag(), &response, &exception);
        }
        // Checked again because the stop may have come during the transfer. The response and
        // exception are locals, so a callback must copy what it wants to keep.
        if (worker.stopping()) return;
        if (ok) {
            if (job.onResponse) job.onResponse(&job.request, &response);
        } else {
            if (job.onFailure) job.onFailure(&job.request, &exception);
        }
    }

    std::shared_ptr<WorkerThread> m_worker;
    std::vector<std::shared_ptr<WorkerThread>> m_transfers;
    std::atomic<size_t> m_next{0};
};

}  // namespace

}  // namespace iotlib

extern "C" IIotApiClient* createIotApiClient() {
    // Counts calls for the test controls; the object comes from new and belongs to the caller.
    iotlib::g_creations.fetch_add(1);
    return new iotlib::IotApiClient();
}

namespace iotsim {

int apiClientCreations() { return iotlib::g_creations.load(); }

}  // namespace iotsim
