// DNS-SD browsing and resolving of IPP printers through avahi.
#include "ipp_discovery.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/simple-watch.h>
#include <avahi-common/timeval.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <tuple>

#include "ipp_text.h"

namespace vxipp {

namespace {

// Browses for IPP and IPPS services through avahi and returns the printers found as text.
// DiscoverPrinters starts one browser per service type and runs the poll loop; OnBrowsed starts a
// resolver for a new service whose name matches, and OnResolved turns the answer into a Found
// entry. The callbacks share one Browse, whose counters tell the loop when everything is answered
// and whose failed flag ends it early. Format then writes the entries in map order, by service
// name and then by type.
struct Found {
  std::string name;
  std::string address;  // HOST:PORT
  std::string uri;
  std::string model;
};

// State shared by the callbacks of one browse.
struct Browse {
  AvahiSimplePoll* poll = nullptr;
  std::string filter;
  int browsers_done = 0;
  int pending = 0;  // resolvers not yet answered
  bool failed = false;
  // By service name and type, so a printer seen on several interfaces is one line.
  std::map<std::pair<std::string, std::string>, Found> found;
};

}  // namespace

// Control characters would break the line format; quotes and backslashes
// inside the quoted model are escaped.
static std::string Clean(const char* text, bool quoted) {
  std::string out;
  // The limit is tested before each character and an escape adds two bytes at once, so the result
  // has at most 1024 bytes and a backslash is not parted from what it escapes. A null text gives
  // an empty string.
  for (const char* p = text; p != nullptr && *p != '\0' && out.size() < 1023; ++p) {
    const char c = *p;
    // Without the cast, the bytes of UTF-8 sequences would be negative where char is signed and be
    // dropped as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) continue;
    if (quoted && (c == '"' || c == '\\')) out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

static std::string TxtValue(AvahiStringList* txt, const char* key) {
  AvahiStringList* entry = avahi_string_list_find(txt, key);
  char* name = nullptr;
  char* value = nullptr;
  // avahi allocates the name and value, so both go back through avahi_free below. A key without an
  // equals sign has a null value and reads as empty.
  if (entry == nullptr || avahi_string_list_get_pair(entry, &name, &value, nullptr) != 0) return {};
  std::string text = value == nullptr ? "" : value;
  avahi_free(name);
  avahi_free(value);
  return text;
}

static bool Matches(const std::string& name, const std::string& filter) {
  if (filter.empty()) return true;
  // Takes the text by value, so the change is made on a copy. Only A to Z are folded and other
  // bytes must match exactly: the filter laser finds Office LASER.
  const auto folded = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    return text;
  };
  return folded(name).find(folded(filter)) != std::string::npos;
}

static void OnResolved(AvahiServiceResolver* resolver, AvahiIfIndex, AvahiProtocol,
                       AvahiResolverEvent event, const char* name, const char* type, const char*,
                       const char*, const AvahiAddress* address, uint16_t port,
                       AvahiStringList* txt, AvahiLookupResultFlags, void* context) {
  auto* browse = static_cast<Browse*>(context);
  // Counted down on failure too; otherwise one service that does not resolve would hold the loop
  // until the deadline.
  --browse->pending;
  if (event == AVAHI_RESOLVER_FOUND && address != nullptr && name != nullptr &&
      browse->found.size() < kMaxDiscovered) {
    char host[AVAHI_ADDRESS_STR_MAX] = {};
    avahi_address_snprint(host, sizeof host, address);
    const bool v6 = address->proto == AVAHI_PROTO_INET6;
    // Built piece by piece: g++ 12 at -O3 warns falsely on "[" + std::string.
    std::string authority = v6 ? "[" : "";
    authority.append(host).append(v6 ? "]:" : ":").append(std::to_string(port));
    std::string resource = Clean(TxtValue(txt, "rp").c_str(), false);
    // Spaces separate the fields of an output line, so none may stay in the URI.
    resource.erase(std::remove(resource.begin(), resource.end(), ' '), resource.end());
    const bool secure = std::string(type) == "_ipps._tcp";
    std::string model = TxtValue(txt, "ty");
    if (model.empty()) model = TxtValue(txt, "product");
    std::string uri = secure ? "ipps://" : "ipp://";
    uri.append(authority).append("/").append(resource);
    // try_emplace keeps the first answer for a name and type; later ones from another interface or
    // protocol are dropped.
    browse->found.try_emplace({name, type},
                              Found{Clean(name, false), authority, std::move(uri), Clean(model.c_str(), true)});
  }
  avahi_service_resolver_free(resolver);
}

static void OnBrowsed(AvahiServiceBrowser* browser, AvahiIfIndex interface, AvahiProtocol protocol,
                      AvahiBrowserEvent event, const char* name, const char* type,
                      const char* domain, AvahiLookupResultFlags, void* context) {
  auto* browse = static_cast<Browse*>(context);
  switch (event) {
    case AVAHI_BROWSER_NEW:
      // Running resolvers count towards the limit as well: with 990 found and 10 pending, a new
      // service is skipped.
      if (name == nullptr || !Matches(name, browse->filter) ||
          browse->found.size() + static_cast<std::size_t>(browse->pending) >= kMaxDiscovered) {
        return;
      }
      // A resolver that cannot be started is not counted as pending, since no callback would take
      // it off again.
      if (avahi_service_resolver_new(avahi_service_browser_get_client(browser), interface, protocol,
                                     name, type, domain, AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                                     OnResolved, browse) != nullptr) {
        ++browse->pending;
      }
      return;
    case AVAHI_BROWSER_ALL_FOR_NOW:
      ++browse->browsers_done;
      return;
    case AVAHI_BROWSER_FAILURE:
      browse->failed = true;
      avahi_simple_poll_quit(browse->poll);
      return;
    case AVAHI_BROWSER_REMOVE:
    case AVAHI_BROWSER_CACHE_EXHAUSTED:
      return;
  }
}

static void OnClientState(AvahiClient*, AvahiClientState state, void* context) {
  auto* browse = static_cast<Browse*>(context);
  if (state == AVAHI_CLIENT_FAILURE) {
    browse->failed = true;
    avahi_simple_poll_quit(browse->poll);
  }
}

static std::string Format(const Browse& browse) {
  std::string text;
  for (const auto& [key, found] : browse.found) {
    if (!text.empty()) text += '\n';
    text += "printer=" + found.name + " address=" + found.address + " uri=" + found.uri +
            " model=\"" + found.model + "\"";
  }
  return text;
}

std::optional<std::string> DiscoverPrinters(const std::string& filter, const std::string& domain,
                                            std::int32_t browse_ms) {
  // A time of 0 becomes 2000 and 60000 is cut to 30000.
  if (browse_ms <= 0) browse_ms = kDefaultBrowseMs;
  browse_ms = std::min(browse_ms, kMaxBrowseMs);
  // Declared before the poll and the client so that it outlives both: the callbacks hold its
  // address, and destruction runs in reverse order. For the same reason the client goes before the
  // poll it runs on.
  Browse browse;
  browse.filter = filter;
  std::unique_ptr<AvahiSimplePoll, decltype(&avahi_simple_poll_free)> poll(avahi_simple_poll_new(),
                                                                           avahi_simple_poll_free);
  if (poll == nullptr) return std::nullopt;
  // Set before the client is created, because OnClientState can run inside avahi_client_new and
  // uses the poll on failure.
  browse.poll = poll.get();
  int error = 0;
  std::unique_ptr<AvahiClient, decltype(&avahi_client_free)> client(
      avahi_client_new(avahi_simple_poll_get(poll.get()), AvahiClientFlags(0), OnClientState,
                       &browse, &error),
      avahi_client_free);
  if (client == nullptr) return std::nullopt;
  const char* browse_domain = domain.empty() ? nullptr : domain.c_str();
  for (const char* type : {"_ipp._tcp", "_ipps._tcp"}) {
    if (avahi_service_browser_new(client.get(), AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type,
                                  browse_domain, AvahiLookupFlags(0), OnBrowsed,
                                  &browse) == nullptr) {
      return std::nullopt;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(browse_ms);
  while (!browse.failed && !(browse.browsers_done >= 2 && browse.pending == 0)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Reaching the deadline is no failure: whatever has been resolved by then is returned.
    if (left.count() <= 0) break;
    // Waits at most 100 ms per turn and less near the deadline: with 40 ms left it waits 40. A
    // nonzero result means a quit request or an error.
    if (avahi_simple_poll_iterate(poll.get(),
                                  static_cast<int>(std::min<long>(left.count(), 100))) != 0) {
      break;
    }
  }
  if (browse.failed) return std::nullopt;
  // Freeing the client frees its browsers and resolvers.
  client.reset();
  // Finding no printers gives an empty string, which differs from the nullopt of a failed browse.
  return Format(browse);
}

}  // namespace vxipp
