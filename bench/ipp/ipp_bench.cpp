// libvxipp.so against the loopback IPP fixture, through its entry points as
// the server calls them: connect, features and installables, defaults and
// disconnect, once with the PPD generated from the printer's attributes and
// once with a configured PPD; beside a bare libcups Get-Printer-Attributes
// round trip (connect, the same request, close) to the same printer.
// Prints the ratios against the bare round trip at the end.
#include <benchmark/benchmark.h>
#include <cups/cups.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ipp_fixture.h"
#include "ratio_reporter.h"
#include "vxdevice/vxdevice.h"

namespace {

bidi::test::IppFixture* g_fixture = nullptr;
VXEntryPoints g_entry{};
std::intptr_t g_generated = 0;   // context without a configuration
std::intptr_t g_configured = 0;  // context mapping the printer to the sample PPD

bool LoadLibrary() {
  void* module = dlopen(VXIPP_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) return false;
  auto** slots = reinterpret_cast<void**>(&g_entry);
  for (std::size_t i = 0; i < kVXEntryPointCount; ++i) {
    slots[i] = dlsym(module, kVXEntryPointNames[i]);
    if (slots[i] == nullptr) return false;
  }
  unsetenv("VXIPP_CONFIG");
  if (g_entry.Initialize(&g_generated) < 0) return false;
  const std::string config = "/tmp/ipp_bench_" + std::to_string(getpid()) + ".conf";
  std::ofstream(config) << "[printer " << g_fixture->uri() << "]\nppd " << BIDI_SOURCE_PATH
                        << "/tests/fixtures/sim/printer.ppd\n";
  setenv("VXIPP_CONFIG", config.c_str(), 1);
  const bool configured = g_entry.Initialize(&g_configured) >= 0;
  std::remove(config.c_str());
  return configured;
}

void BM_BareRoundTrip(benchmark::State& state) {
  static const char* const kRequested[] = {"all", "media-col-database", "notify-schemes-supported"};
  for (auto _ : state) {
    http_t* http = httpConnect2("127.0.0.1", g_fixture->port(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 g_fixture->uri().c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                  kRequested);
    ipp_t* response = cupsDoRequest(http, request, "/ipp/print");
    if (ippGetStatusCode(response) != IPP_STATUS_OK) state.SkipWithError("request failed");
    ippDelete(response);
    httpClose(http);
  }
}

void ConnectFeaturesDefaults(benchmark::State& state, std::intptr_t* context) {
  const std::u16string address(g_fixture->uri().begin(), g_fixture->uri().end());
  for (auto _ : state) {
    VXDeviceBlock block{};
    if (g_entry.Connect(context, address.c_str(), &block) < 0) {
      state.SkipWithError(("connect failed: " + std::string(cupsLastErrorString())).c_str());
      break;
    }
    VXObList features, installables, defaults;
    if (g_entry.GetFeaturesList(context, &block, &features, 0) < 0 ||
        g_entry.GetInstallablesList(context, &block, &installables, 0) < 0 ||
        g_entry.GetMultipleDefaults(context, &block, &defaults, 0) < 0) {
      state.SkipWithError("a Get failed");
    }
    g_entry.FreeFeaturesList(context, &block, &features);
    g_entry.FreeInstallablesList(context, &block, &installables);
    g_entry.FreeMultipleDefaults(context, &block, &defaults);
    g_entry.Disconnect(context, &block);
  }
}

void BM_LibraryGeneratedPpd(benchmark::State& state) {
  ConnectFeaturesDefaults(state, &g_generated);
}
void BM_LibraryConfiguredPpd(benchmark::State& state) {
  ConnectFeaturesDefaults(state, &g_configured);
}

// Few fixed iterations: ippeveprinter itself crashes now and then under a
// long run of back-to-back connections.
constexpr int kRepetitions = 5;
constexpr int kIterations = 60;
BENCHMARK(BM_BareRoundTrip)->Iterations(kIterations)->UseRealTime()->Repetitions(kRepetitions);
BENCHMARK(BM_LibraryGeneratedPpd)
    ->Iterations(kIterations)
    ->UseRealTime()
    ->Repetitions(kRepetitions);
BENCHMARK(BM_LibraryConfiguredPpd)
    ->Iterations(kIterations)
    ->UseRealTime()
    ->Repetitions(kRepetitions);

void PrintRatios(const RatioReporter& reporter) {
  const std::string runs = "/iterations:" + std::to_string(kIterations) + "/real_time";
  reporter.PrintTimeRatio("BM_LibraryGeneratedPpd" + runs, "BM_BareRoundTrip" + runs);
  reporter.PrintTimeRatio("BM_LibraryConfiguredPpd" + runs, "BM_BareRoundTrip" + runs);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("BIDI_SOURCE_DIR", BIDI_SOURCE_PATH, 0);  // where the fixture script is
  bidi::test::IppFixture fixture;
  if (!fixture.running()) {
    std::fprintf(stderr, "ipp_bench: %s\n", fixture.error().c_str());
    return 1;
  }
  g_fixture = &fixture;
  if (!LoadLibrary()) {
    std::fprintf(stderr, "ipp_bench: cannot load and initialise %s\n", VXIPP_LIBRARY_PATH);
    return 1;
  }
  const int status = RunWithRatios(argc, argv, PrintRatios);
  g_entry.Terminate(&g_generated);
  g_entry.Terminate(&g_configured);
  return status;
}
