function fig = plot_file (varargin)
  % PLOT_FILE  Open and write a picture file without needless warnings.
  %
  %   fig = plot_file (file) opens a new figure to draw in: invisible when
  %   file names a picture to write, a window when file is ''.
  %   plot_file (fig, file) writes the figure to file, SVG for a name
  %   ending in .svg and PNG for .png, and closes it.
  %
  %   Headless Octave (octave-cli without a display) draws with gnuplot and
  %   would warn twice on the way: once that the gnuplot toolkit is
  %   discouraged (there is no other without a display), and once, on the
  %   first print of a session, that Ghostscript is missing, which print
  %   says whatever the format although SVG and PNG do not need it.  Both
  %   warnings are off while plot_file works and back as they were after.
  %
  %   Example:
  %     fig = plot_file ('square.svg');
  %     plot ([0 1 1 0 0], [0 0 1 1 0]);
  %     plot_file (fig, 'square.svg');
  %
  %   See also plot_run, print.
  quiet = {'Octave:gnuplot-graphics', 'print:nogs'};
  states = [warning('query', quiet{1}), warning('query', quiet{2})];
  warning ('off', quiet{1});
  warning ('off', quiet{2});
  try
    if nargin == 1
      fig = open_figure (varargin{1});
    else
      write_figure (varargin{:});
      fig = varargin{1};
    end
  catch err
    restore (states);
    rethrow (err);
  end
  restore (states);
end

function fig = open_figure (file)
  if isempty (file)
    fig = figure ();
  else
    device (file);
    fig = figure ('visible', 'off');
  end
end

function write_figure (fig, file)
  d = device (file);
  if strcmp (d, '-dpng') && exist ('OCTAVE_VERSION', 'builtin') && strcmp (graphics_toolkit (fig), 'gnuplot')
    d = '-dpngcairo';   % gnuplot's -dpng goes through Ghostscript, its cairo terminal does not
  end
  print (fig, file, d);
  close (fig);
end

function d = device (file)
  [~, ~, ext] = fileparts (file);
  switch lower (ext)
    case '.svg'
      d = '-dsvg';
    case '.png'
      d = '-dpng';
    otherwise
      error ('plot_file:file', 'plot_file: %s: give a file name ending in .svg or .png', file);
  end
end

function restore (states)
  for k = 1:numel (states)
    warning (states(k).state, states(k).identifier);
  end
end

%!test
%! file = [tempname(), '.svg'];
%! lastwarn ('');
%! fig = plot_file (file);
%! plot ([0 1], [0 1]);
%! plot_file (fig, file);
%! assert (lastwarn (), '');
%! assert (exist (file, 'file'), 2);
%! assert (~ishandle (fig));
%! delete (file);

%!error <\.svg or \.png> plot_file ('picture.pdf')
