/*
** svd.cpp -- singular value decomposition A = U S V' of any m x n matrix
** (m, n >= 1), and the overflow-safe hypotenuse it is built on.
**
** The decomposition runs in phases: Householder reduction of A to upper
** bidiagonal form, explicit accumulation of the right transformations into V
** and of the left ones into U, implicitly shifted QR sweeps that drive the
** superdiagonal to zero, and on request a heapsort of the singular values.
**
** Invariants while it runs:
**   - the U record holds the work matrix a (m x n): a copy of the input, then
**     the Householder vectors, finally U;
**   - the singular values w(i) live on the diagonal of S from the first phase
**     on, and S is zero off its diagonal throughout;
**   - the superdiagonal e(1..n) of the bidiagonal form is a work record of
**     the call; e(1) is zero from the first phase to the last;
**   - a quantity is negligible when adding it to anorm leaves anorm unchanged;
**     every value read in the sweeps lies in rows 1..m of U and 1..n of V.
** All loops count in locals: the record cursors are touched only by the copy,
** fill and column operations called here.
*/
#include "numbra/numbra_private.h"

#include <cmath>

namespace {

/* What the phases of one decomposition share. */
typedef struct {
  NUMBRA *a;    /* the U record: input, then Householder vectors, then U (m x n) */
  NUMBRA *s;    /* the S record (n x n); w(i) is its element (i, i) */
  NUMBRA *v;    /* the V record (n x n) */
  NUMBRA *e;    /* superdiagonal e(1..n) of the bidiagonal form (n x 1); e(1) = 0 */
  int m;        /* rows of the input */
  int n;        /* columns of the input */
  double g;     /* last Householder value of the reduction, read by the accumulation of V */
  int l;        /* column after the last one reduced, read by the accumulation of V */
  double anorm; /* largest |w(i)| + |e(i)| of the bidiagonal form: the negligibility yardstick */
} SVD_WORK;

const int kMaxSweeps = 30; /* passes allowed for one singular value */

/* -1 for x < 0, +1 otherwise (for 0, -0 and a not-a-number too). */
double sign_of(double x) { return x < 0.0 ? -1.0 : 1.0; }

/* q is negligible beside anorm when |q| + anorm rounds to anorm.  A
** comparison that involves a not-a-number counts as equal, so such a q (or
** such an anorm) is negligible: the split scan then stops at once instead
** of sweeping NaNs until the sweep limit. */
bool is_negligible(double q, double anorm) {
  double sum = std::fabs(q) + anorm;
  return std::isunordered(sum, anorm) || sum == anorm;
}

double &w_of(const SVD_WORK *wk, int i) { return NUMBRA_ELEMENT(wk->s, i, i); }
double &e_of(const SVD_WORK *wk, int i) { return NUMBRA_ELEMENT(wk->e, i, 1); }

/* Columns p and q of pMat, rows 1..Nl, become p c + q s and q c - p s. */
void rotate_columns(NUMBRA *pMat, int p, int q, double c, double s) {
  for (int r = 1; r <= pMat->Nl; r++) {
    double x = NUMBRA_ELEMENT(pMat, r, p);
    double y = NUMBRA_ELEMENT(pMat, r, q);
    NUMBRA_ELEMENT(pMat, r, p) = x * c + y * s;
    NUMBRA_ELEMENT(pMat, r, q) = y * c - x * s;
  }
}

/* Householder reflection from the left that zeroes a(i+1..m, i); applied to
** columns i+1..n.  Returns its scale and leaves -sgn(f) * norm in *g. */
double reflect_column(SVD_WORK *wk, int i, double *g) {
  NUMBRA *a = wk->a;
  double scale = 0.0;
  double s = 0.0;
  *g = 0.0;
  for (int k = i; k <= wk->m; k++) scale += std::fabs(NUMBRA_ELEMENT(a, k, i));
  if (scale != 0.0) {
    for (int k = i; k <= wk->m; k++) {
      NUMBRA_ELEMENT(a, k, i) = NUMBRA_ELEMENT(a, k, i) / scale;
      s += NUMBRA_ELEMENT(a, k, i) * NUMBRA_ELEMENT(a, k, i);
    }
    double f = NUMBRA_ELEMENT(a, i, i);
    *g = -sign_of(f) * std::sqrt(s);
    double h = f * *g - s;
    NUMBRA_ELEMENT(a, i, i) = f - *g;
    for (int j = i + 1; j <= wk->n; j++) {
      double t = 0.0;
      for (int k = i; k <= wk->m; k++) t += NUMBRA_ELEMENT(a, k, i) * NUMBRA_ELEMENT(a, k, j);
      double factor = t / h;
      for (int k = i; k <= wk->m; k++)
        NUMBRA_ELEMENT(a, k, j) = NUMBRA_ELEMENT(a, k, j) + factor * NUMBRA_ELEMENT(a, k, i);
    }
    for (int k = i; k <= wk->m; k++) NUMBRA_ELEMENT(a, k, i) = NUMBRA_ELEMENT(a, k, i) * scale;
  }
  return scale;
}

/* Householder reflection from the right that zeroes a(i, i+2..n); applied to
** rows i+1..m.  Leaves the reflector over h in e(i+1..n) until the next
** column overwrites it.  Returns its scale and leaves -sgn(f) * norm in *g. */
double reflect_row(SVD_WORK *wk, int i, double *g) {
  NUMBRA *a = wk->a;
  const int l = i + 1;
  double scale = 0.0;
  double s = 0.0;
  *g = 0.0;
  for (int k = l; k <= wk->n; k++) scale += std::fabs(NUMBRA_ELEMENT(a, i, k));
  if (scale != 0.0) {
    for (int k = l; k <= wk->n; k++) {
      NUMBRA_ELEMENT(a, i, k) = NUMBRA_ELEMENT(a, i, k) / scale;
      s += NUMBRA_ELEMENT(a, i, k) * NUMBRA_ELEMENT(a, i, k);
    }
    double f = NUMBRA_ELEMENT(a, i, l);
    *g = -sign_of(f) * std::sqrt(s);
    double h = f * *g - s; /* with this f, before a(i, l) is overwritten */
    NUMBRA_ELEMENT(a, i, l) = f - *g;
    for (int k = l; k <= wk->n; k++) e_of(wk, k) = NUMBRA_ELEMENT(a, i, k) / h;
    for (int j = l; j <= wk->m; j++) {
      double t = 0.0;
      for (int k = l; k <= wk->n; k++) t += NUMBRA_ELEMENT(a, j, k) * NUMBRA_ELEMENT(a, i, k);
      for (int k = l; k <= wk->n; k++)
        NUMBRA_ELEMENT(a, j, k) = NUMBRA_ELEMENT(a, j, k) + t * e_of(wk, k);
    }
    for (int k = l; k <= wk->n; k++) NUMBRA_ELEMENT(a, i, k) = NUMBRA_ELEMENT(a, i, k) * scale;
  }
  return scale;
}

/* Phase 1: reduces a to upper bidiagonal form, diagonal in w, superdiagonal
** in e, and sets anorm.  Columns beyond row m (m < n) get no reflection,
** so their w and the e after them are zero. */
void bidiagonalise(SVD_WORK *wk) {
  double g = 0.0;
  double scale = 0.0;
  wk->anorm = 0.0;
  for (int i = 1; i <= wk->n; i++) {
    wk->l = i + 1;
    e_of(wk, i) = scale * g; /* g and scale of the row reflection of column i - 1 */
    scale = 0.0;
    g = 0.0;
    if (i <= wk->m) scale = reflect_column(wk, i, &g);
    w_of(wk, i) = scale * g;
    scale = 0.0;
    g = 0.0;
    if (i <= wk->m && i != wk->n) scale = reflect_row(wk, i, &g);
    double size = std::fabs(w_of(wk, i)) + std::fabs(e_of(wk, i));
    wk->anorm = (wk->anorm > size) ? wk->anorm : size;
  }
  wk->g = g;
}

/* Phase 2: V = product of the right reflections, built from the last one
** back.  g != 0 only for a row i that was reflected, hence i <= m, so a(i, .)
** is read only inside the record. */
void accumulate_v(SVD_WORK *wk) {
  NUMBRA *a = wk->a;
  NUMBRA *v = wk->v;
  const int n = wk->n;
  double g = wk->g;
  int l = wk->l;
  for (int i = n; i >= 1; i--) {
    if (i < n) {
      if (g != 0.0) {
        /* Two divisions, in this order, so the product a(i,l) g cannot underflow. */
        for (int j = l; j <= n; j++)
          NUMBRA_ELEMENT(v, j, i) = (NUMBRA_ELEMENT(a, i, j) / NUMBRA_ELEMENT(a, i, l)) / g;
        for (int j = l; j <= n; j++) {
          double t = 0.0;
          for (int k = l; k <= n; k++) t += NUMBRA_ELEMENT(a, i, k) * NUMBRA_ELEMENT(v, k, j);
          for (int k = l; k <= n; k++)
            NUMBRA_ELEMENT(v, k, j) = NUMBRA_ELEMENT(v, k, j) + t * NUMBRA_ELEMENT(v, k, i);
        }
      }
      for (int j = l; j <= n; j++) {
        NUMBRA_ELEMENT(v, i, j) = 0.0;
        NUMBRA_ELEMENT(v, j, i) = 0.0;
      }
    }
    NUMBRA_ELEMENT(v, i, i) = 1.0;
    g = e_of(wk, i);
    l = i;
  }
}

/* Phase 3: U = product of the left reflections, in place in a, built from
** column min(m, n) back.  Columns beyond m (m < n) end as zeros. */
void accumulate_u(SVD_WORK *wk) {
  NUMBRA *a = wk->a;
  const int m = wk->m;
  const int n = wk->n;
  for (int i = (m < n ? m : n); i >= 1; i--) {
    const int l = i + 1;
    double g = w_of(wk, i);
    for (int j = l; j <= n; j++) NUMBRA_ELEMENT(a, i, j) = 0.0;
    if (g != 0.0) {
      g = 1.0 / g;
      for (int j = l; j <= n; j++) {
        double t = 0.0;
        for (int k = l; k <= m; k++) t += NUMBRA_ELEMENT(a, k, i) * NUMBRA_ELEMENT(a, k, j);
        double f = (t / NUMBRA_ELEMENT(a, i, i)) * g;
        for (int k = i; k <= m; k++)
          NUMBRA_ELEMENT(a, k, j) = NUMBRA_ELEMENT(a, k, j) + f * NUMBRA_ELEMENT(a, k, i);
      }
      for (int j = i; j <= m; j++) NUMBRA_ELEMENT(a, j, i) = NUMBRA_ELEMENT(a, j, i) * g;
    } else {
      for (int j = i; j <= m; j++) NUMBRA_ELEMENT(a, j, i) = 0.0;
    }
    NUMBRA_ELEMENT(a, i, i) = NUMBRA_ELEMENT(a, i, i) + 1.0;
  }
}

/* Split test for the block that ends at row k: returns the top l of the
** unreduced block, with *cancel set when the scan stopped at a negligible
** w(l - 1), whose e(l) must then be cancelled.  e(1) is always 0, hence
** negligible, so the scan ends at l = 1 at the latest and w(0) is never
** read; the loop therefore stops testing at l = 2. */
int find_split(const SVD_WORK *wk, int k, bool *cancel) {
  *cancel = false;
  for (int l = k; l >= 2; l--) {
    if (is_negligible(e_of(wk, l), wk->anorm)) return l;
    if (is_negligible(w_of(wk, l - 1), wk->anorm)) {
      *cancel = true;
      return l;
    }
  }
  return 1;
}

/* Chases e(l) out of the block l..k by rotations against row l - 1, whose
** w is negligible; the rotations act on columns l - 1 and i of U. */
void cancel_superdiagonal(SVD_WORK *wk, int l, int k) {
  const int nm = l - 1;
  double c = 0.0;
  double s = 1.0;
  for (int i = l; i <= k; i++) {
    double f = s * e_of(wk, i);
    e_of(wk, i) = c * e_of(wk, i);
    if (is_negligible(f, wk->anorm)) break;
    double g = w_of(wk, i);
    double h = NUMBRA_HYPOTENUSE(f, g);
    w_of(wk, i) = h;
    h = 1.0 / h;
    c = g * h;
    s = -f * h;
    rotate_columns(wk->a, nm, i, c, s);
  }
}

/* One implicitly shifted QR sweep over the block l..k (l < k), the shift
** taken from its bottom 2 x 2 minor. */
void qr_sweep(SVD_WORK *wk, int l, int k) {
  double x = w_of(wk, l);
  const int nm = k - 1;
  double y = w_of(wk, nm);
  double z = w_of(wk, k);
  double g = e_of(wk, nm);
  double h = e_of(wk, k);
  double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
  g = NUMBRA_HYPOTENUSE(f, 1.0);
  f = ((x - z) * (x + z) + h * ((y / (f + sign_of(f) * g)) - h)) / x;
  double c = 1.0;
  double s = 1.0;
  for (int j = l; j <= nm; j++) {
    const int i = j + 1;
    g = e_of(wk, i);
    y = w_of(wk, i);
    h = s * g;
    g = c * g;
    z = NUMBRA_HYPOTENUSE(f, h);
    e_of(wk, j) = z;
    c = f / z;
    s = h / z;
    f = x * c + g * s;
    g = g * c - x * s;
    h = y * s;
    y = y * c;
    rotate_columns(wk->v, j, i, c, s);
    z = NUMBRA_HYPOTENUSE(f, h);
    w_of(wk, j) = z;
    if (z != 0.0) { /* a zero z keeps the previous rotation */
      z = 1.0 / z;
      c = f * z;
      s = h * z;
    }
    f = c * g + s * y;
    x = c * y - s * g;
    rotate_columns(wk->a, j, i, c, s);
  }
  e_of(wk, l) = 0.0;
  e_of(wk, k) = f;
  w_of(wk, k) = x;
}

/* Phase 4: diagonalises the bidiagonal form, one singular value at a time
** from the last, and makes each converged value non-negative by negating
** its column of V. */
void diagonalise(SVD_WORK *wk) {
  for (int k = wk->n; k >= 1; k--) {
    for (int its = 1;; its++) {
      bool cancel;
      int l = find_split(wk, k, &cancel);
      if (cancel) cancel_superdiagonal(wk, l, k);
      double z = w_of(wk, k);
      if (l == k) {
        if (z < 0.0) {
          w_of(wk, k) = -z;
          for (int r = 1; r <= wk->n; r++) NUMBRA_ELEMENT(wk->v, r, k) = -NUMBRA_ELEMENT(wk->v, r, k);
        }
        break;
      }
      if (its == kMaxSweeps) {
        NUMBRA_FREE(wk->e); /* the call ends here; the work vector would be lost */
        NUMBRA_FAIL("1", "NUMBRA_SVD: no convergence in 30 iterations");
      }
      qr_sweep(wk, l, k);
    }
  }
}

/* Column `to` of U and of V takes column `from` of the same matrix. */
void move_columns(NUMBRA *pMatU, NUMBRA *pMatV, int to, int from) {
  NUMBRA_COPY_COLUMN(pMatU, to, pMatU, from);
  NUMBRA_COPY_COLUMN(pMatV, to, pMatV, from);
}

/* Phase 6: heapsort of the diagonal of S into non-increasing order (a heap
** with the smallest value on top, emptied from the back).  Every move of a
** value moves its column of U and of V alike; the value being sifted keeps
** its two columns in tU and tV.  Not stable. */
void sort_non_increasing(NUMBRA *pMatU, NUMBRA *pMatS, NUMBRA *pMatV) {
  const int n = pMatS->Nl;
  NUMBRA *tU = NUMBRA_ALLOC(pMatU->Nl, 1);
  NUMBRA *tV = NUMBRA_ALLOC(pMatV->Nl, 1);
  int l = n / 2 + 1;
  int ir = n;
  for (;;) {
    double t;
    if (l > 1) {
      l = l - 1;
      t = NUMBRA_ELEMENT(pMatS, l, l);
      NUMBRA_COPY_COLUMN(tU, 1, pMatU, l);
      NUMBRA_COPY_COLUMN(tV, 1, pMatV, l);
    } else {
      t = NUMBRA_ELEMENT(pMatS, ir, ir);
      NUMBRA_COPY_COLUMN(tU, 1, pMatU, ir);
      NUMBRA_COPY_COLUMN(tV, 1, pMatV, ir);
      NUMBRA_ELEMENT(pMatS, ir, ir) = NUMBRA_ELEMENT(pMatS, 1, 1);
      move_columns(pMatU, pMatV, ir, 1);
      ir = ir - 1;
      if (ir == 1) {
        NUMBRA_ELEMENT(pMatS, 1, 1) = t;
        NUMBRA_COPY_COLUMN(pMatU, 1, tU, 1);
        NUMBRA_COPY_COLUMN(pMatV, 1, tV, 1);
        break;
      }
    }
    int i = l;
    int j = l + l;
    while (j <= ir) {
      if (j < ir && NUMBRA_ELEMENT(pMatS, j + 1, j + 1) < NUMBRA_ELEMENT(pMatS, j, j)) j = j + 1;
      if (t <= NUMBRA_ELEMENT(pMatS, j, j)) break;
      NUMBRA_ELEMENT(pMatS, i, i) = NUMBRA_ELEMENT(pMatS, j, j);
      move_columns(pMatU, pMatV, i, j);
      i = j;
      j = j + j;
    }
    NUMBRA_ELEMENT(pMatS, i, i) = t;
    NUMBRA_COPY_COLUMN(pMatU, i, tU, 1);
    NUMBRA_COPY_COLUMN(pMatV, i, tV, 1);
  }
  NUMBRA_FREE(tU);
  NUMBRA_FREE(tV);
}

} // namespace

double NUMBRA_HYPOTENUSE(double a, double b) {
  double p = std::fabs(a);
  double q = std::fabs(b);
  /* Divide the smaller by the larger so that no square can overflow. */
  if (p > q) return p * std::sqrt((q / p) * (q / p) + 1.0);
  if (q == 0.0) return 0.0;
  return q * std::sqrt((p / q) * (p / q) + 1.0);
}

void NUMBRA_SVD(NUMBRA *pMatU, NUMBRA *pMatS, NUMBRA *pMatV, const NUMBRA *pMat, int SortFlag) {
  if (pMat->Nl <= 0) NUMBRA_FAIL("pMat->Nl <= 0", "NUMBRA_SVD");
  if (pMat->Nc <= 0) NUMBRA_FAIL("pMat->Nc <= 0", "NUMBRA_SVD");
  SVD_WORK wk;
  wk.m = pMat->Nl;
  wk.n = pMat->Nc;
  NUMBRA_SETSIZE(pMatU, wk.m, wk.n);
  NUMBRA_SETSIZE(pMatS, wk.n, wk.n);
  NUMBRA_SETSIZE(pMatV, wk.n, wk.n);
  wk.e = NUMBRA_ALLOC(wk.n, 1);
  NUMBRA_COPY(pMatU, pMat);
  NUMBRA_ZEROS(pMatS);
  wk.a = pMatU;
  wk.s = pMatS;
  wk.v = pMatV;

  bidiagonalise(&wk);
  accumulate_v(&wk);
  accumulate_u(&wk);
  diagonalise(&wk);
  NUMBRA_FREE(wk.e);

  if (SortFlag == 1 && pMatS->Nl > 1) sort_non_increasing(pMatU, pMatS, pMatV);
}
