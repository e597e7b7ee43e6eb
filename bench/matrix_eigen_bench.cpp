// NUMBRA's products and inverses at small orders beside Eigen's.
//
// For each order n of kOrders the same seeded n x n matrices (random
// entries in [-1, 1] plus n on the diagonal, so well conditioned) are
// multiplied and inverted by NUMBRA_MULTIPLY_COPY and NUMBRA_INVERSE_COPY
// and, where Eigen is installed (VELO_HAVE_EIGEN), by Eigen with
// run-time sizes (MatrixXd, what a library of run-time shapes compares
// with) and, for orders 2 to 4, with sizes fixed at compile time.  Before
// timing, the results of both libraries are checked to agree within a
// tolerance scaled by the order; the benchmarks are named
// "<operation>/<library>/<order>".
#include "numbra/numbra.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#ifdef VELO_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace {

// The orders compared.
const int kOrders[] = {2, 3, 4, 6, 8, 16};

// The two operands of order n, column-major, seeded by the order.
struct Operands {
  std::vector<double> a; // n * n elements
  std::vector<double> b; // n * n elements
};

Operands MAKE_OPERANDS(int n) {
  std::mt19937 random(1000u + unsigned(n));
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  Operands o{std::vector<double>(size_t(n * n)), std::vector<double>(size_t(n * n))};
  for (int e = 0; e < n * n; ++e) {
    o.a[size_t(e)] = entry(random) + (e % (n + 1) == 0 ? n : 0.0);
    o.b[size_t(e)] = entry(random) + (e % (n + 1) == 0 ? n : 0.0);
  }
  return o;
}

// A NUMBRA record of order n holding the column-major elements.
NUMBRA *NUMBRA_FROM(int n, const std::vector<double> &elements) {
  NUMBRA *pMat = NUMBRA_ALLOC(n, n);
  for (int e = 0; e < n * n; ++e) pMat->Data[e] = elements[size_t(e)];
  return pMat;
}

void BM_NumbraMultiply(benchmark::State &st, int n) {
  const Operands o = MAKE_OPERANDS(n);
  NUMBRA *pMatA = NUMBRA_FROM(n, o.a), *pMatB = NUMBRA_FROM(n, o.b), *pMatResult = NUMBRA_ALLOC(n, n);
  for (auto _ : st) {
    NUMBRA_MULTIPLY_COPY(pMatResult, pMatA, pMatB);
    benchmark::DoNotOptimize(pMatResult->Data);
    benchmark::ClobberMemory();
  }
  NUMBRA_FREE(pMatResult);
  NUMBRA_FREE(pMatB);
  NUMBRA_FREE(pMatA);
}

void BM_NumbraInverse(benchmark::State &st, int n) {
  const Operands o = MAKE_OPERANDS(n);
  NUMBRA *pMat = NUMBRA_FROM(n, o.a), *pMatResult = NUMBRA_ALLOC(n, n);
  for (auto _ : st) {
    NUMBRA_INVERSE_COPY(pMatResult, pMat);
    benchmark::DoNotOptimize(pMatResult->Data);
    benchmark::ClobberMemory();
  }
  NUMBRA_FREE(pMatResult);
  NUMBRA_FREE(pMat);
}

#ifdef VELO_HAVE_EIGEN

// An Eigen matrix of order n (run-time or fixed size) with the elements.
template <typename Matrix> Matrix EIGEN_FROM(int n, const std::vector<double> &elements) {
  Matrix m(n, n);
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < n; ++r) m(r, c) = elements[size_t(r + c * n)];
  return m;
}

template <typename Matrix> void BM_EigenMultiply(benchmark::State &st, int n) {
  const Operands o = MAKE_OPERANDS(n);
  const Matrix a = EIGEN_FROM<Matrix>(n, o.a), b = EIGEN_FROM<Matrix>(n, o.b);
  Matrix result(n, n);
  for (auto _ : st) {
    result.noalias() = a * b;
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
}

template <typename Matrix> void BM_EigenInverse(benchmark::State &st, int n) {
  const Operands o = MAKE_OPERANDS(n);
  const Matrix a = EIGEN_FROM<Matrix>(n, o.a);
  Matrix result(n, n);
  for (auto _ : st) {
    result = a.inverse();
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
}

// Largest |NUMBRA - Eigen| over the elements of one order's product or
// inverse, relative to the largest element of Eigen's result.
double RELATIVE_DIFFERENCE(const NUMBRA *pMat, const Eigen::MatrixXd &m) {
  double difference = 0.0;
  for (int c = 0; c < m.cols(); ++c)
    for (int r = 0; r < m.rows(); ++r)
      difference = std::fmax(difference, std::fabs(NUMBRA_ELEMENT(pMat, r + 1, c + 1) - m(r, c)));
  return difference / m.cwiseAbs().maxCoeff();
}

// Checks that both libraries give the same products and inverses, within
// 8 n ulps of the largest element; false, with a message, otherwise.
bool RESULTS_AGREE() {
  for (int n : kOrders) {
    const Operands o = MAKE_OPERANDS(n);
    NUMBRA *pMatA = NUMBRA_FROM(n, o.a), *pMatB = NUMBRA_FROM(n, o.b), *pMatResult = NUMBRA_ALLOC(n, n);
    const Eigen::MatrixXd a = EIGEN_FROM<Eigen::MatrixXd>(n, o.a), b = EIGEN_FROM<Eigen::MatrixXd>(n, o.b);
    const double tolerance = 8.0 * n * 2.220446049250313e-16;
    NUMBRA_MULTIPLY_COPY(pMatResult, pMatA, pMatB);
    const double product = RELATIVE_DIFFERENCE(pMatResult, a * b);
    NUMBRA_INVERSE_COPY(pMatResult, pMatA);
    const double inverse = RELATIVE_DIFFERENCE(pMatResult, a.inverse());
    NUMBRA_FREE(pMatResult);
    NUMBRA_FREE(pMatB);
    NUMBRA_FREE(pMatA);
    if (product > tolerance || inverse > tolerance) {
      std::fprintf(stderr, "order %d: NUMBRA and Eigen differ by %.3g (product), %.3g (inverse)\n", n, product,
                   inverse);
      return false;
    }
  }
  std::printf("NUMBRA and Eigen agree on the products and inverses of every order\n");
  return true;
}

// Registers Eigen's fixed-size benchmarks of order N.
template <int N> void REGISTER_FIXED() {
  typedef Eigen::Matrix<double, N, N> Fixed;
  const std::string order = std::to_string(N);
  benchmark::RegisterBenchmark(("multiply/eigen_fixed/" + order).c_str(), BM_EigenMultiply<Fixed>, N);
  benchmark::RegisterBenchmark(("inverse/eigen_fixed/" + order).c_str(), BM_EigenInverse<Fixed>, N);
}

#endif // VELO_HAVE_EIGEN

void REGISTER_ALL() {
  for (int n : kOrders) {
    const std::string order = std::to_string(n);
    benchmark::RegisterBenchmark(("multiply/numbra/" + order).c_str(), BM_NumbraMultiply, n);
    benchmark::RegisterBenchmark(("inverse/numbra/" + order).c_str(), BM_NumbraInverse, n);
#ifdef VELO_HAVE_EIGEN
    benchmark::RegisterBenchmark(("multiply/eigen/" + order).c_str(), BM_EigenMultiply<Eigen::MatrixXd>, n);
    benchmark::RegisterBenchmark(("inverse/eigen/" + order).c_str(), BM_EigenInverse<Eigen::MatrixXd>, n);
#endif
  }
#ifdef VELO_HAVE_EIGEN
  REGISTER_FIXED<2>();
  REGISTER_FIXED<3>();
  REGISTER_FIXED<4>();
#endif
}

} // namespace

int main(int argc, char **argv) {
#ifdef VELO_HAVE_EIGEN
  if (!RESULTS_AGREE()) return 1;
#else
  std::printf("Eigen not installed: NUMBRA timed alone\n");
#endif
  REGISTER_ALL();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
