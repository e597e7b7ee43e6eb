function p = plot_histogram (values, varargin)
  % PLOT_HISTOGRAM  Draw the distribution of a set of values with its percentiles.
  %
  %   plot_histogram (values) draws the histogram of the finite elements of
  %   values in a new figure, with a line at each of the 5th, 50th and 95th
  %   percentiles, their values in the legend.
  %   plot_histogram (values, name, value, ...) takes the options
  %     'file'         a picture file to write instead (SVG for a name ending
  %                    in .svg, PNG for .png), drawn into an invisible figure
  %                    that is closed again; any name works, it never
  %                    reaches the plotting back-end
  %     'label'        the values' axis label (default 'value')
  %     'percentiles'  the percentiles to mark, numbers from 0 to 100
  %     'size'         [width, height] in centimetres; default [12, 9]
  %     'resolution'   dots per inch of a PNG file; default 150
  %   p = plot_histogram (...) returns the percentiles' values, in the order
  %   given: the p-th percentile of n finite values is the sorted value at
  %   rank max (1, ceil (p / 100 * n)) (the nearest rank, so every
  %   percentile is one of the values).
  %
  %   Example:
  %     plot_histogram (randn (1000, 1), 'file', 'normal.svg', 'label', 'x');
  %
  %   See also plot_run, plot_sweep.
  if nargin < 1 || ~(isnumeric (values) && isreal (values))
    error ('plot_histogram:input', 'plot_histogram: values must be real numbers');
  end
  [picture, rest] = plot_file ('options', 'plot_histogram', [12, 9], varargin);
  file = '';  label = 'value';  percentiles = [5 50 95];
  for n = 1:2:numel (rest)
    if n + 1 > numel (rest) || ~ischar (rest{n})
      error ('plot_histogram:input', 'plot_histogram: options come in name, value pairs');
    end
    value = rest{n + 1};
    switch lower (rest{n})
      case 'file'
        if ~(ischar (value) && ~isempty (value))
          error ('plot_histogram:input', 'plot_histogram: file must be a non-empty text');
        end
        file = value;
      case 'label'
        if ~ischar (value)
          error ('plot_histogram:input', 'plot_histogram: label must be a text');
        end
        label = value;
      case 'percentiles'
        if ~(isnumeric (value) && isreal (value) && ~isempty (value) && all (value(:) >= 0 & value(:) <= 100))
          error ('plot_histogram:input', 'plot_histogram: percentiles must be numbers from 0 to 100');
        end
        percentiles = double (value(:)');
      otherwise
        error ('plot_histogram:input', ...
               'plot_histogram: options are ''file'', ''label'', ''percentiles'', ''size'' and ''resolution''; given ''%s''', ...
               rest{n});
    end
  end
  v = sort (double (values(isfinite (values(:)))));
  if isempty (v)
    error ('plot_histogram:input', 'plot_histogram: there is no finite value to draw');
  end
  p = reshape (v(max (1, ceil (percentiles / 100 * numel (v)))), 1, []);
  fig = plot_file (file, picture);
  plot_file ('draw', fig, file, @() draw (fig, v, p, percentiles, label));
end

function draw (fig, v, p, percentiles, label)
  k = plot_file ('scale', fig);
  font = {'fontname', 'sans-serif', 'fontsize', 9 * k};
  hist (v, max (10, min (60, round (sqrt (numel (v))))));
  hold on;
  limits = ylim ();
  colours = lines (numel (p));
  marks = zeros (1, numel (p));
  names = cell (1, numel (p));
  for n = 1:numel (p)
    marks(n) = plot ([p(n) p(n)], limits, '-', 'color', colours(n, :), 'linewidth', 1.5 * k);
    names{n} = sprintf ('%g%%: %.4g', percentiles(n), p(n));
  end
  hold off;
  legend (marks, names, 'location', 'northeast', font{:});
  set (gca (), font{:});
  xlabel (label, 'interpreter', 'none', font{:});
  ylabel ('runs', font{:});
  title (sprintf ('%d runs', numel (v)), 'fontweight', 'normal', font{:});
end

%!test
%! % Nearest-rank percentiles of 1 .. 100, and a picture written.
%! file = [tempname(), '.svg'];
%! p = plot_histogram ([NaN, 100:-1:1], 'file', file, 'label', 'x', 'percentiles', [5 50 95 100]);
%! assert (p, [5 50 95 100]);
%! assert (exist (file, 'file'), 2);
%! delete (file);

%!error <no finite value> plot_histogram ([NaN Inf], 'file', 'x.svg')
%!error <percentiles> plot_histogram (1:3, 'percentiles', 101)
