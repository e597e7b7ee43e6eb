function h = plot_histogram (values, file, label, percentiles)
  % PLOT_HISTOGRAM  Draw the distribution of a set of values with its percentiles.
  %
  %   plot_histogram (values) draws the histogram of the finite elements of
  %   values in a new figure, with a line at each of the 5th, 50th and 95th
  %   percentiles, their values in the legend.
  %   plot_histogram (values, file, label, percentiles) writes the picture
  %   to file instead ('' draws in a window; SVG for a name ending in .svg,
  %   PNG for .png, through plot_file), names the values' axis label, and
  %   marks the given percentiles (numbers from 0 to 100).
  %   h = plot_histogram (...) returns the percentiles' values, in the order
  %   given: the p-th percentile is the sorted finite value at rank
  %   max (1, ceil (p / 100 * n)) of n (the nearest-rank definition, so every
  %   percentile is one of the values).
  %
  %   Example:
  %     plot_histogram (randn (1000, 1), 'normal.svg', 'x');
  %
  %   See also plot_file, plot_run.
  if nargin < 2, file = '';  end
  if nargin < 3, label = 'value';  end
  if nargin < 4, percentiles = [5 50 95];  end
  if ~(isnumeric (values) && isreal (values))
    error ('plot_histogram:input', 'plot_histogram: values must be real numbers; given a %s', class (values));
  end
  if ~(isnumeric (percentiles) && all (percentiles >= 0 & percentiles <= 100))
    error ('plot_histogram:input', 'plot_histogram: percentiles must be numbers from 0 to 100');
  end
  v = sort (double (values(isfinite (values))));
  if isempty (v)
    error ('plot_histogram:input', 'plot_histogram: there is no finite value to draw');
  end
  h = v(max (1, ceil (percentiles(:)' / 100 * numel (v))));
  fig = plot_file (file);
  font = {'fontname', 'sans-serif', 'fontsize', 11};
  hist (v, max (10, min (60, round (sqrt (numel (v))))));
  hold on;
  limits = ylim ();
  names = cell (1, numel (h));
  colours = lines (numel (h));
  for k = 1:numel (h)
    plot ([h(k) h(k)], limits, '-', 'color', colours(k, :), 'linewidth', 1.5);
    names{k} = sprintf ('%g%%: %.4g', percentiles(k), h(k));
  end
  hold off;
  children = get (gca (), 'children');
  legend (flipud (children(1:numel (h))), names, 'location', 'northeast');
  set (gca (), font{:});
  xlabel (label, 'interpreter', 'none', font{:});
  ylabel ('runs', font{:});
  title (sprintf ('%d runs', numel (v)), 'fontweight', 'normal', font{:});
  if ~isempty (file)
    plot_file (fig, file);
  end
end

%!test
%! % Nearest-rank percentiles of 1 .. 100, and a picture written.
%! file = [tempname(), '.svg'];
%! p = plot_histogram ([NaN, 100:-1:1], file, 'x', [5 50 95 100]);
%! assert (p, [5 50 95 100]);
%! assert (exist (file, 'file'), 2);
%! delete (file);

%!error <no finite value> plot_histogram ([NaN Inf], '')
