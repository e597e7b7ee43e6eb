function study = monte_carlo_wall_following (runs, base, file)
  % MONTE_CARLO_WALL_FOLLOWING  The demo under seeded sensor and input noise, many times.
  %
  %   study = monte_carlo_wall_following () runs the demo (wall_following's
  %   defaults, 120 s) 1,000 times with Gaussian noise of 5 mm on each
  %   range reading and 0.1 V on each wheel input, seeds 1 to 1,000, all in
  %   one wall_following_batch on every core, and draws the distribution of
  %   the mean distance error after settling as a histogram with its 5th,
  %   50th and 95th percentiles into monte_carlo.svg.
  %   study = monte_carlo_wall_following (runs, base, file) takes the number
  %   of runs, the options every run shares (default: struct ('range_noise',
  %   0.005, 'input_noise', 0.1)) and the picture ('' a window, [] none).
  %
  %   Run k has seed k, so the study is the same on any machine, any number
  %   of cores and any engine; one run can be looked at alone with
  %   wall_following (setfield (base, 'seed', k)).
  %
  %   study has the fields
  %     mean_error   1 x runs, each run's summary.mean_error (m)
  %     percentiles  the 5th, 50th and 95th percentiles of it (m)
  %     seeds        the runs' seeds
  %     failed       the runs that failed (wall_following_batch's errors)
  %
  %   Example:
  %     s = monte_carlo_wall_following (100, struct ('horizon', 60, 'range_noise', 0.01), []);
  %     s.percentiles
  %
  %   See also wall_following_batch, wall_following, plot_histogram.
  if nargin < 1 || isempty (runs)
    runs = 1000;
  end
  if nargin < 2 || isempty (base)
    base = struct ('range_noise', 0.005, 'input_noise', 0.1);
  end
  if nargin < 3
    file = 'monte_carlo.svg';
  end
  seeds = 1:runs;
  [results, failed] = wall_following_batch (base, struct ('seed', num2cell (seeds)));
  study.mean_error = arrayfun (@(r) r.summary.mean_error, results);
  study.seeds = seeds;
  study.failed = failed;
  label = 'mean distance error after settling (m)';
  if ischar (file) && isempty (file)
    study.percentiles = plot_histogram (study.mean_error, 'label', label);
  elseif ischar (file)
    study.percentiles = plot_histogram (study.mean_error, 'file', file, 'label', label);
  else
    v = sort (study.mean_error(isfinite (study.mean_error)));
    study.percentiles = v(max (1, ceil ([5 50 95] / 100 * numel (v))));
  end
end

%!test
%! % Twenty short noisy runs: each its seed's own run.
%! s = monte_carlo_wall_following (20, struct ('horizon', 10, 'range_noise', 0.01), []);
%! assert (size (s.mean_error), [1 20]);
%! one = wall_following (struct ('horizon', 10, 'range_noise', 0.01, 'seed', 7));
%! assert (s.mean_error(7), one.summary.mean_error);
%! assert (numel (unique (s.mean_error)) > 1);
