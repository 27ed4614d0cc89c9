#include "base/log.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

#include <spdlog/spdlog.h>

namespace pos::log {
namespace {

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<spdlog::logger>> targets;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

std::shared_ptr<spdlog::logger> target(std::string_view name) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::string key(name);
  if (auto it = r.targets.find(key); it != r.targets.end()) return it->second;
  auto base = spdlog::default_logger();
  auto logger = std::make_shared<spdlog::logger>(key, base->sinks().begin(), base->sinks().end());
  logger->set_level(base->level());
  r.targets.emplace(std::move(key), logger);
  return logger;
}

void set_sinks(std::vector<spdlog::sink_ptr> sinks, spdlog::level::level_enum level) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  auto base = std::make_shared<spdlog::logger>("app_lib", sinks.begin(), sinks.end());
  base->set_level(level);
  spdlog::set_default_logger(base);
  for (auto& [name, logger] : r.targets) {
    logger->sinks() = sinks;
    logger->set_level(level);
  }
}

}  // namespace pos::log
