function h = plot_sweep (sweep, varargin)
  % PLOT_SWEEP  Draw a parameter sweep's mean distance error as a heat map.
  %
  %   plot_sweep (sweep) draws the mean_error of a sweep (the result of
  %   examples/sweep_wall_following.m: fields names, values and mean_error,
  %   one dimension per name) over its first two settings, the first along
  %   the y axis, with a colour bar in metres; further settings are reduced
  %   to their best (smallest) mean error.  It draws into a new figure.
  %   plot_sweep (sweep, name, value, ...) takes the options
  %     'file'        a picture file to write instead (SVG for a name ending
  %                   in .svg, PNG for .png), drawn into an invisible figure
  %                   that is closed again.  Any name works: it is never
  %                   handed to the plotting back-end; a name that cannot be
  %                   written is an error (plot_file:file, plot_file:folder,
  %                   plot_file:write)
  %     'size'        [width, height] in centimetres; default [12, 9]
  %     'resolution'  dots per inch of a PNG file; default 150
  %   h = plot_sweep (...) returns the image's handle (deleted with its
  %   figure when a file was written).
  %
  %   Example:
  %     s = sweep_wall_following (struct ('d_set', [0.25 0.3], 'u_base', [2 3]), ...
  %                               struct ('horizon', 20), 0, []);
  %     plot_sweep (s, 'file', 'sweep.svg');
  %
  %   See also plot_table, plot_run.
  if nargin < 1 || ~isstruct (sweep) || ~all (isfield (sweep, {'names', 'values', 'mean_error'}))
    error ('plot_sweep:input', 'plot_sweep: needs a sweep with the fields names, values and mean_error');
  end
  [picture, rest] = plot_file ('options', 'plot_sweep', [12, 9], varargin);
  file = '';
  for n = 1:2:numel (rest)
    if n + 1 > numel (rest) || ~ischar (rest{n}) || ~strcmpi (rest{n}, 'file')
      error ('plot_sweep:input', 'plot_sweep: options are ''file'', ''size'' and ''resolution'', given name, value');
    end
    file = rest{n + 1};
    if ~ischar (file) || isempty (file)
      error ('plot_sweep:input', 'plot_sweep: file must be a non-empty text');
    end
  end
  fig = plot_file (file, picture);
  h = plot_file ('draw', fig, file, @() draw (fig, sweep));
end

function h = draw (fig, sweep)
  k = plot_file ('scale', fig);
  font = {'fontname', 'sans-serif', 'fontsize', 9 * k};
  err = sweep.mean_error;
  if numel (sweep.names) > 2
    err = min (reshape (err, size (err, 1), size (err, 2), []), [], 3);
  end
  y = sweep.values{1};
  x = 1;
  xname = '(none)';
  if numel (sweep.names) > 1
    x = sweep.values{2};
    xname = sweep.names{2};
  end
  ax = axes ('parent', fig);
  h = imagesc (x, y, err, 'parent', ax);
  axis (ax, 'xy');
  set (ax, font{:}, 'linewidth', 0.5 * k);
  bar = colorbar (ax, font{:});
  ylabel (bar, 'mean error (m)', font{:});
  xlabel (ax, xname, 'interpreter', 'none', font{:});
  ylabel (ax, sweep.names{1}, 'interpreter', 'none', font{:});
  title (ax, 'mean distance error after settling (m)', 'fontweight', 'normal', font{:});
  % Room for the texts, in points (left, right, top, bottom); the colour bar
  % and its label take the right-hand side.
  plot_file ('colorbar', fig, ax, bar, [76, 120, 34, 48]);
end

%!test
%! % Into a file, headless: written, and no figure left open.
%! s = struct ('names', {{'d_set', 'u_base'}}, 'values', {{[0.2 0.3], [2 3 4]}}, ...
%!             'mean_error', [0.01 0.02 0.03; 0.02 0.03 0.04]);
%! file = [tempname() '.svg'];
%! before = numel (get (0, 'children'));
%! plot_sweep (s, 'file', file);
%! assert (numel (get (0, 'children')), before);
%! text = fileread (file);
%! delete (file);
%! assert (~isempty (strfind (text, 'u_base')));
%! assert (~isempty (strfind (text, 'mean error (m)')));
%!error <names, values and mean_error> plot_sweep (struct ('x', 1))
%!error <options are> plot_sweep (struct ('names', {{'a'}}, 'values', {{1}}, 'mean_error', 1), 'colour', 'red')
%!demo
%! s = struct ('names', {{'d_set', 'u_base'}}, 'values', {{0.2:0.05:0.4, 2:0.5:4}}, ...
%!             'mean_error', 0.01 + 0.02 * rand (5, 5));
%! plot_sweep (s);
