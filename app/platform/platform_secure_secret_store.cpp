#include "app/platform/platform_secure_secret_store.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>
#include <memory>

namespace dravel {

namespace {

// Owned here rather than auto-deleted, so the job outlives the await.
template <typename JobT>
std::unique_ptr<JobT> makeJob(const QString& service, const QString& name) {
  auto job = std::make_unique<JobT>(service);
  job->setAutoDelete(false);
  job->setInsecureFallback(false);
  job->setKey(name);
  return job;
}

QCoro::Task<> runJob(QKeychain::Job& job) {
  // start() only schedules the job, so the connection made by the await
  // below is in place before `finished` can fire.
  auto finished = qCoro(&job, &QKeychain::Job::finished);
  job.start();
  co_await std::move(finished);
}

[[noreturn]] void fail(const QKeychain::Job& job) { throw SecureStoreError(job.error(), job.errorString()); }

}  // namespace

PlatformSecureSecretStore::PlatformSecureSecretStore(QString service) : _service(std::move(service)) {}

QCoro::Task<std::optional<QString>> PlatformSecureSecretStore::read(QString name) {
  auto job = makeJob<QKeychain::ReadPasswordJob>(_service, name);
  co_await runJob(*job);
  switch (job->error()) {
    case QKeychain::NoError:
      co_return job->textData();
    case QKeychain::EntryNotFound:
      co_return std::nullopt;
    default:
      fail(*job);
  }
}

QCoro::Task<> PlatformSecureSecretStore::write(QString name, QString value) {
  auto job = makeJob<QKeychain::WritePasswordJob>(_service, name);
  job->setTextData(value);
  co_await runJob(*job);
  if (job->error() != QKeychain::NoError) fail(*job);
}

QCoro::Task<> PlatformSecureSecretStore::remove(QString name) {
  auto job = makeJob<QKeychain::DeletePasswordJob>(_service, name);
  co_await runJob(*job);
  // Deleting what is not there leaves the store as the caller wants it.
  if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound) fail(*job);
}

std::unique_ptr<SecureSecretStore> platformSecureSecretStore() {
  return std::make_unique<PlatformSecureSecretStore>();
}

}  // namespace dravel
